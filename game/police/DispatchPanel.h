#pragma once

#include "core/UI/UIAnimator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

struct LevelData;

// The level's dispatch message (the radio call that opens the level) on the
// start screen and through the chase. It plays out once the player drives
// (the first accelerator press), a few seconds after the chase is skipped,
// or when the police scene loads; at most one outro per intro.
//
// Life cycle: OnCreate subscribes to the accelerator, chase-skip and police
// scene loaded events; OnUpdate counts the display time while driving;
// OnDestroy unsubscribes. Main thread only.
class DispatchPanel final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "DispatchPanel";
    static constexpr const char* ANIM_DISPATCHMESSAGE_INTRO = "DispatchMessage-intro";
    static constexpr const char* ANIM_DISPATCHMESSAGE_IDLE = "DispatchMessage-idle";
    static constexpr const char* ANIM_DISPATCHMESSAGE_OUTRO = "DispatchMessage-Outro";
    // Not read: the gameplay config's skip duration is.
    static constexpr float SKIP_DRIVING_DISPLAY_DURATION = 3.0f;
    static void RegisterType();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The level's localised dispatch text.
    void Setup(const LevelData& data);
    void TryPlayIntro();
    // The outro, when the message is up.
    void TryPlayOutro();
    // Seconds the outro takes to play (0 without an animator or such a state).
    float OutroLength() const;

    bool displayed() const { return m_displayed; }
    bool inDriving() const { return m_inDriving; }

    void GameplayEvents_AcceleratorIsDownEvent(bool isDown);
    void GameplayEvents_StartedSkipDrivingMinigameEvent();
    void GameplayEvents_KeldorCopSceneLoadedEvent();

private:
    Engine::Ref<Engine::UI::Text> m_dispatchText;
    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
    float m_timer = 0.0f;
    bool m_inDriving = false;
    bool m_displayed = true;
};
