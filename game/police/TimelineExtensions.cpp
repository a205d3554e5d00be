/*
 * Searches a timeline's animation tracks for the clip that a given object ends on.
 */
#include "game/police/TimelineExtensions.h"

#include "platform/anim/Animator.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/engine/GameObject.h"

std::optional<Engine::AnimationClip> TimelineExtensions::TryGetAnimClip(
    const Engine::TimelinePlayer* timeline, const Engine::GameObject* bindedObject) {
    if (!timeline || !bindedObject || !timeline->timeline()) return std::nullopt;
    std::optional<Engine::AnimationClip> found;
    const auto& tracks = timeline->timeline()->tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].type != Engine::TimelineAsset::TrackType::Animation) continue;
        const Engine::Animator* animator = timeline->GetAnimatorBinding(i);
        // Object addresses are compared, so an animator on a child of `bindedObject` does not
        // count.
        if (!animator || &animator->gameObject() != bindedObject) continue;
        for (const auto& clip : tracks[i].clips) {
            // Overwriting makes the last match win: clips A and B, then C on a later matching
            // track, give C.
            if (!clip.animationClip.empty()) found = clip.animationClip;
        }
    }
    return found;
}
