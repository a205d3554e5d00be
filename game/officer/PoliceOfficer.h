#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>

namespace ZBCore::UI {
class UIAnimator;
}

// An officer model of the selection stage: it plays the stage's three moves
// (step forward, step back, the confirmed cheer) and leaves the world while a
// level is played.
//
// Life cycle: OnCreate takes the UIAnimator of its object and subscribes to
// GameStarted (hides its object) and LevelGeneratedEvent (shows it again);
// OnDestroy unsubscribes. Main thread only.
class PoliceOfficer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PoliceOfficer";
    static constexpr const char* ANIM_STEP_FORWARD = "HumanoidSelection-StepForward 0";
    static constexpr const char* ANIM_STEP_BACK = "HumanoidSelection-StepBack 0";
    static constexpr const char* ANIM_SELECTED = "HumanoidCharacter_CelebrationOk_Select";
    static constexpr float CROSS_FADE = 0.1f;
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    void StepForward(std::function<void()> callback = {});
    void StepBack(std::function<void()> callback = {});
    void Selected(std::function<void()> callback = {});

private:
    void Play(const char* animation, std::function<void()> callback);
    void GameplayEvents_GameStarted();
    void GameplayEvents_LevelGeneratedEvent();

    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
};
