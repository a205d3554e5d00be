#pragma once

#include "gameplay/controls/TouchArea.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace ZBCore::UI {
class UIAnimator;
}

// The capture scene's canvas: keeps its end screen hidden until the take is
// complete, then shows it.
class CPICanvas final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CPICanvas";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    Engine::Ref<Engine::GameObject> m_levelCompleteScreen;
};

// The capture's hint: shown while the screen is free, gone while it is held
// and for good once the take is complete.
class CPIFTUE final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CPIFTUE";
    static constexpr const char* ANIM_CPI_FTUE_IN = "CPI_FTUE_In";
    static constexpr const char* ANIM_CPI_FTUE_OUT = "CPI_FTUE_Out";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnTouch(ZBGameplay::TouchArea::PressType press);
    void Play(const char* state);

    Engine::Ref<ZBCore::UI::UIAnimator> m_uiAnimator;
};

// The capture's end screen: continue starts the take again by loading the
// active scene afresh.
class CPILevelCompleteScreen final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CPILevelCompleteScreen";
    static void RegisterType();

    void PressedContinue();
};
