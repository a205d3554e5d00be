#pragma once

#include "platform/anim/Timeline.h"

#include <optional>

namespace Engine {
class GameObject;
class TimelinePlayer;
}  // namespace Engine

// Questions about what a timeline player plays, for the live copies the
// taser makes of timeline-driven objects: which animation an object was
// left in.
class TimelineExtensions final {
public:
    TimelineExtensions() = delete;

    // The last clip, in track then start order, of the animation tracks whose
    // bound animator sits on `bindedObject`; none when no such track has one
    // (or either is null). Tracks whose animator did not bind are passed over.
    static std::optional<Engine::AnimationClip> TryGetAnimClip(
        const Engine::TimelinePlayer* timeline, const Engine::GameObject* bindedObject);
};
