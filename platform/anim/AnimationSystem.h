#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <vector>

namespace Engine {

class Animator;

// Evaluates the live animators once a frame, after the routines, in the
// order they were switched on. Joins the frame (SystemPriority::ANIMATION)
// when the first animator is switched on; an engine reset forgets every
// animator and the animator files read.
class AnimationSystem final : public RuntimeSystem {
public:
    static AnimationSystem& Instance();

    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t count() const { return m_animators.size(); }

    void OnAfterRoutines() override;
    void OnReset() override;

private:
    AnimationSystem() = default;

    std::vector<Animator*> m_animators;
    std::vector<Animator*> m_walk;  // this frame's, while it runs
    bool m_walking = false;
};

}  // namespace Engine
