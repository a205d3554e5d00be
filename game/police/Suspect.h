#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class Animator;
}

// The police scene's suspect: from its creation it walks 6.5 units straight
// ahead over 5 s of scaled time, towards the police car, until the cop's
// taser freezes it where it stands and electrocutes it. The walk's progress
// goes with a copy (taser mode's live copy): the copy finishes the walk the
// original was on, or stands where the original stood, and never sets off on
// a walk of its own.
//
// Life cycle, as Engine::Component, and:
//   OnCreate  starts the walk, or goes on with a copied one (a routine of its
//             own, stopped by Tase).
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
    // The walk under way, copied with the object.
    bool m_walkStarted = false;
    Engine::Vector3 m_walkStart;
    Engine::Vector3 m_walkEnd;
    float m_walkTimer = 0.0f;
};
