/*
 * Prepares the home screen for the current level and passes its buttons on to the game and screen
 * managers. The level may be generated before or after the screen appears, so the dispatch message
 * and the pips are set up from both the first frame and the level event, each behind a flag that
 * lets it happen once. The shop button's animation is chosen in the first update after each
 * enabling.
 */
#include "game/screens/StartScreen.h"

#include "core/Zembra.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "platform/engine/ComponentRegistry.h"

void StartScreen::RegisterType() {
    Engine::ComponentRegistry::Register<StartScreen>(TYPE_NAME)
        .Field("m_topBarUI", &StartScreen::m_topBarUI)
        .Field("m_dispatchPanel", &StartScreen::m_dispatchPanel)
        .Field("m_carUpgradeAnimator", &StartScreen::m_carUpgradeAnimator)
        .Method("StartGame", &StartScreen::StartGame)
        .Method("OnCarUpgradePressed", &StartScreen::OnCarUpgradePressed);
}

void StartScreen::OnCreate() {
    GameplayEvents::LevelGeneratedEvent.Subscribe(this,
                                                  &StartScreen::GameplayEvents_LevelGeneratedEvent);
}

void StartScreen::OnDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(
        this, &StartScreen::GameplayEvents_LevelGeneratedEvent);
}

void StartScreen::OnFirstFrame() {
    // Covers a level generated before this screen subscribed, whose event it would have missed.
    if (LevelManager::Exist() && LevelManager::Instance()->currentLevelData()) {
        SetupDispatchPanel();
        SetupPips();
    }
    Zembra::ShowRateUs();
    Zembra::TryToShowSpecialOfferAtLocation(SPECIAL_OFFER_LOCATION);
}

void StartScreen::GameplayEvents_LevelGeneratedEvent() {
    SetupDispatchPanel();
    SetupPips();
}

void StartScreen::SetupDispatchPanel() {
    if (m_dispatchPanelIsSetup) return;
    const LevelData* data =
        LevelManager::Exist() ? LevelManager::Instance()->currentLevelData() : nullptr;
    DispatchPanel* dispatch = m_dispatchPanel.Get();
    if (!data || !dispatch) return;
    dispatch->Setup(*data);
    dispatch->TryPlayIntro();
    // Set only after a real setup, so a call that found no level data or no panel leaves the way
    // open for a later event.
    m_dispatchPanelIsSetup = true;
}

void StartScreen::SetupPips() {
    // The flag is set on the first call whatever came of it. GeneratePips makes no pips without
    // level data, so call this only once the level is known.
    if (m_pipsGenerated) return;
    if (TopBarUI* bar = m_topBarUI.Get()) bar->GeneratePips();
    m_pipsGenerated = true;
}

void StartScreen::OnEnable() {
    m_enabledLastFrame = true;
}

void StartScreen::OnUpdate() {
    if (!m_enabledLastFrame) return;
    // Cleared at once, so the animation starts once per enabling rather than every frame, and
    // affordability is checked afresh each time.
    m_enabledLastFrame = false;
    if (ZBCore::UI::UIAnimator* shop = m_carUpgradeAnimator.Get())
        shop->PlayAnimation(CarUpgradeManager::CanAffordAnyUpgrade() ? ANIM_SHOPBUTTON_NEWITEM
                                                                     : ANIM_SHOPBUTTON_IDLE);
}

void StartScreen::StartGame() {
    if (!Zembra::CheckCanPlay()) return;
    if (GameManager* manager = GameManager::Instance()) manager->StartGame(true);
}

void StartScreen::OnCarUpgradePressed() {
    GameScreenManager::PushScreen(GameScreenManager::UPGRADE_SCREEN);
}
