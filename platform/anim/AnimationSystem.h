#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Animator;

// Evaluates the live animators once a frame, after the routines, in the
// order they were switched on. An animator that came to rest (its frame
// step can change nothing that can be seen, Animator::isStill) leaves the
// walk until something wakes it, and goes back in at its place; one woken
// during the walk by an earlier one is still evaluated in that walk. Joins
// the frame (SystemPriority::ANIMATION) when the first animator is switched
// on; an engine reset forgets every animator and the animator files read.
class AnimationSystem final : public RuntimeSystem {
public:
    static AnimationSystem& Instance();

    void Add(Animator& animator);
    void Remove(Animator& animator);
    // The switched-on animators, at rest or not.
    std::size_t count() const { return m_animators.size(); }
    // Those the frame evaluates.
    std::size_t walkedCount() const { return m_awake.size(); }

    void OnAfterRoutines() override;
    void OnReset() override;

private:
    friend class Animator;

    AnimationSystem() = default;
    // A resting animator was woken: back into the walk at its place.
    void Wake(Animator& animator);

    std::vector<Animator*> m_animators;
    // The walked ones, in the order they were switched on (ones that came to
    // rest leave after the walk).
    std::vector<Animator*> m_awake;
    std::vector<Animator*> m_walk;  // this frame's, while it runs
    std::size_t m_walkIndex = 0;
    std::uint64_t m_walkLimit = 0;  // the last switched on before the walk began
    std::uint64_t m_walkAt = 0;     // the order of the one being evaluated
    std::uint64_t m_nextOrder = 0;
    bool m_walking = false;
};

}  // namespace Engine
