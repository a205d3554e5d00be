#pragma once

#include "core/UI/Screen.h"
#include "core/UI/UIAnimator.h"
#include "game/police/DispatchPanel.h"
#include "game/screens/TopBarUI.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

// The home screen over the loaded chase: the title, the top bar with the
// level's pips, the play button, the car-upgrade shop button (which pulses
// when some upgrade is affordable) and the level's dispatch message.
//
// Life cycle: OnCreate subscribes to LevelGeneratedEvent (the dispatch
// message's intro and the pips, once per screen, once a chase is there); OnFirstFrame does the same
// when the level is known already, then asks for the rate prompt and the "home" special offer; each
// OnEnable replays the shop button's state on the next frame; OnDestroy unsubscribes. Main thread
// only.
class StartScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "StartScreen";
    static constexpr const char* ANIM_SHOPBUTTON_IDLE = "ShopButton-Idle";
    static constexpr const char* ANIM_SHOPBUTTON_NEWITEM = "ShopButton-NewItem";
    static constexpr const char* SPECIAL_OFFER_LOCATION = "home";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The play button: starts a play behind a fade when the game may be played.
    void StartGame();
    // The shop button.
    void OnCarUpgradePressed();

    bool pipsGenerated() const { return m_pipsGenerated; }
    bool dispatchPanelIsSetup() const { return m_dispatchPanelIsSetup; }
    DispatchPanel* dispatchPanel() const { return m_dispatchPanel.Get(); }

    void GameplayEvents_LevelGeneratedEvent();

private:
    void SetupDispatchPanel();
    void SetupPips();

    Engine::Ref<TopBarUI> m_topBarUI;
    Engine::Ref<DispatchPanel> m_dispatchPanel;
    Engine::Ref<ZBCore::UI::UIAnimator> m_carUpgradeAnimator;
    bool m_pipsGenerated = false;
    bool m_dispatchPanelIsSetup = false;
    bool m_enabledLastFrame = false;
};
