#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Engine {
class Animator;
}

// The police scene's suspect: from its creation it walks 6.5 units straight
// ahead over 5 s of scaled time, towards the police car, until the cop's
// taser freezes it where it stands and electrocutes it.
//
// Life cycle, as Engine::Component, and:
//   OnCreate  starts the walk (a routine of its own, stopped by Tase).
class Suspect final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "Suspect";
    static void RegisterType();

    static constexpr const char* ANIM_IDLE = "Character-Idle";
    static constexpr const char* ANIM_WALK = "Character_Walk";
    static constexpr const char* ANIM_FLOOR = "Character-Floor";
    static constexpr const char* ANIM_HANDSUP = "Character-HandsUp";
    static constexpr const char* ANIM_HANDSUP_LOOP = "Character-HandsUpLoop";
    static constexpr const char* ANIM_ELECTROCUTED = "Character-Elettricuted";
    static constexpr float WALK_DISTANCE = 6.5f;
    static constexpr float WALK_DURATION = 5.0f;

    void OnCreate() override;

    // Stops the walk and plays the electrocution.
    void Tase();

    // Scenes set it; tests build it in code.
    void SetAnimator(Engine::Animator* animator);

private:
    Engine::Routine WalkToCopCar();
    void Play(const char* state);

    Engine::Ref<Engine::Animator> m_animator;
};
