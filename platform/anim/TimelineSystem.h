#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <cstddef>
#include <vector>

namespace Engine {

class TimelinePlayer;

// Steps the live, playing timeline players once a frame by the frame's
// scaled step, after the routines and before the animation system evaluates
// the animators, so an animator a timeline holds shows the timeline's pose
// that same frame. A player started this frame is not stepped until the
// next: its first frame (time 0) is the one shown. Joins the frame when the
// first player is switched on; an engine reset forgets every player and the
// timeline files read.
class TimelineSystem final : public RuntimeSystem {
public:
    // Just before the animators (SystemPriority::ANIMATION).
    static constexpr int PRIORITY = SystemPriority::ANIMATION - 10;

    static TimelineSystem& Instance();

    void Add(TimelinePlayer& player);
    void Remove(TimelinePlayer& player);
    std::size_t count() const { return m_players.size(); }

    void OnAfterRoutines() override;
    void OnReset() override;

private:
    TimelineSystem() = default;

    std::vector<TimelinePlayer*> m_players;
};

}  // namespace Engine
