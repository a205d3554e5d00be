/*
 * Moves the game between its screens and scenes. Init picks the first screen; later steps swap
 * screens through GameScreenManager, load scenes through LevelManager and announce themselves
 * through GameplayEvents. Steps that wait for a fade, an ad or a load go on in callbacks, which
 * look the objects they need up again instead of trusting old pointers. Singletons fetched through
 * Instance() are tested for null, so a missing one skips its part of a step. Separately from this,
 * OnLateUpdate stops and restores the game clock around ads.
 */
#include "game/flow/GameManager.h"

#include "core/Debugger.h"
#include "core/UI/ScreenManager.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "game/flow/AdLocations.h"
#include "game/flow/EarningsScreen.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelCompleteAnalytics.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PopUpTransition.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/flow/SceneLighting.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/flow/InterstitialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using ZBGameplay::GameProgressManager;

namespace {

// Shows a transition and runs `whenBlack` with it once the screen is
// covered. Without a transition (no template, no canvas) the step runs at
// once with none: the flow must not stop for want of a fade.
void BehindFade(std::function<void(Engine::Ref<PopUpTransition>)> whenBlack) {
    auto* transition =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    if (!transition) {
        whenBlack(nullptr);
        return;
    }
    // The callback runs later, so it carries a Ref that Uncover checks again, not the raw pointer.
    const Engine::Ref<PopUpTransition> held(transition);
    transition->FadeIn([held, whenBlack = std::move(whenBlack)] { whenBlack(held); });
}

void Uncover(const Engine::Ref<PopUpTransition>& transition) {
    if (PopUpTransition* t = transition.Get()) t->FadeOut({});
}

// An interstitial, a rewarded video or a promotion in their place is on screen.
bool AdOnScreen() {
    ZBCore::Ziroduzi::AdsAccess* ads = ZBCore::Ziroduzi::Ads();
    return ads && ads->IsAdShowing();
}

}  // namespace

void GameManager::RegisterType() {
    Engine::ComponentRegistry::Register<GameManager>(TYPE_NAME)
        .Field("m_canvas", &GameManager::m_canvas)
        .Field("m_stoppingDistanceBetweenCars", &GameManager::m_stoppingDistanceBetweenCars)
        .Field("m_startPositionOfPlayerCar", &GameManager::m_startPositionOfPlayerCar)
        .Field("m_sceneLighting", &GameManager::m_sceneLighting)
        .Field("m_carStartScreenPlacement", &GameManager::m_carStartScreenPlacement);
}

void GameManager::Init() {
    m_levelCompleteAnalytics = gameObject().AddComponent<LevelCompleteAnalytics>();
    // The canvas is handed over before the first PushScreen below, so that the screens have their
    // root when they are shown.
    if (auto* screens = ZBCore::UI::ScreenManager::Instance())
        screens->SetRootCanvas(m_canvas.Get());
    LevelManager* levels = LevelManager::Instance();
    if (NoGenderSelected()) {
        GameScreenManager::PushScreen(GameScreenManager::CHARACTER_SELECT_SCREEN);
        if (levels) levels->LoadCurrentLevel({});
    } else {
        GameScreenManager::PushScreen(GameScreenManager::START_SCREEN);
        // The default is true: a save without this key starts with the chase, not the police
        // scene.
        if (Zembra::GetBool(BucketGameplay::IN_DRIVING_SCENE, true)) {
            if (levels) levels->LoadCurrentLevel({});
        } else {
            // Replaces the start screen pushed just above with the game screen, without a fade and
            // without reporting a stage start.
            StartGame(false);
            // The game screen may have asked for it already.
            if (levels && !levels->PoliceSceneLoadingOrLoaded()) levels->LoadKeldorCopScene();
        }
    }
    Zembra::EnableBannerAds(true);
}

bool GameManager::NoGenderSelected() {
    // Both tests must hold: a player past the first level is not sent to character selection even
    // when no gender is saved.
    return GameProgressManager::CurrentLevel() == 0 &&
           Zembra::GetString(BucketGameplay::GENDER, "").empty();
}

void GameManager::OnLateUpdate() {
    if (AdOnScreen()) {
        // Read on the first held frame alone; a later read would save the 0 set below. With a
        // scale of 0.5, the ad saves 0.5, holds 0 and then gives 0.5 back.
        if (!m_heldForAd) m_timeScaleBeforeAd = Engine::Time::timeScale();
        m_heldForAd = true;
        // Written again each frame, so a scale that other code sets during the ad does not last.
        Engine::Time::SetTimeScale(0.0f);
    } else if (m_heldForAd) {
        m_heldForAd = false;
        Engine::Time::SetTimeScale(m_timeScaleBeforeAd);
    }
}

void GameManager::OnDisable() {
    // The clock is not left held by a manager that no longer looks.
    if (m_heldForAd) Engine::Time::SetTimeScale(m_timeScaleBeforeAd);
    m_heldForAd = false;
}

void GameManager::StartGame(bool doTransition) {
    // Counted at once, before any fade, so both paths below count one play.
    Zembra::RecordNewPlay();
    if (!doTransition) {
        GameScreenManager::ReplaceScreen(GameScreenManager::GAME_SCREEN);
        GameplayEvents::SendGameStartedEvent();
        return;
    }
    // The swap, the event and the stage start wait for the covered screen; the fade opens last, so
    // the player does not see the change.
    BehindFade([](const Engine::Ref<PopUpTransition>& transition) {
        GameScreenManager::ReplaceScreen(GameScreenManager::GAME_SCREEN);
        GameplayEvents::SendGameStartedEvent();
        if (GameProgressManager* progress = GameProgressManager::Instance()) progress->StartStage();
        Uncover(transition);
    });
}

void GameManager::RestartDrivingMinigame() {
    // Stays set through the ad and the reload until LevelComplete clears it, so DrivingRestarted()
    // tells whether the current level's chase was restarted.
    m_drivingRestarted = true;
    const Engine::Ref<GameManager> self(this);
    // The manager may be gone when the ad step calls back, hence the Ref and its check.
    auto restart = [self] {
        if (GameManager* manager = self.Get()) manager->RestartDriving();
    };
    if (auto* interstitials = ZBGameplay::InterstitialManager::Instance()) {
        interstitials->TryShowAd(AdLocations::Int::DRIVING_LOSE, restart);
    } else {
        restart();
    }
}

// Listeners hear the restart in two parts: this event while the old chase is still loaded, then
// the two from OnLevelRestartedCallback once the new one is in.
void GameManager::RestartDriving() {
    GameplayEvents::SendRestartingDrivingMinigameEvent();
    const Engine::Ref<GameManager> self(this);
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->LoadCurrentLevel([self] {
            if (GameManager* manager = self.Get()) manager->OnLevelRestartedCallback();
        });
    }
}

void GameManager::OnLevelRestartedCallback() {
    GameplayEvents::SendUseDrivingMinigameCameraEvent();
    GameplayEvents::SendRestartedDrivingMinigameEvent();
}

// The screen is swapped first because its pointer is needed to hand over the amount. A missing
// screen, or one that is not an EarningsScreen, skips the payment call, but the earnings are still
// kept and recorded.
void GameManager::LevelComplete() {
    Zembra::TriggerHapticsBurst(15, 0.1f, ZBHaptics::HapticsManager::LIGHT, false);
    ZBCore::UI::Screen* screen =
        GameScreenManager::ReplaceScreen(GameScreenManager::LEVEL_COMPLETE);
    m_levelEarnings = CalculateEarnings();
    if (auto* levelComplete = dynamic_cast<EarningsScreen*>(screen)) {
        // The screen counts in 32 bits; settings that overshoot pay its most.
        const std::int64_t paid = std::clamp<std::int64_t>(
            PaidAmount(m_levelEarnings), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max());
        levelComplete->Config(static_cast<std::int32_t>(paid));
    }
    // The record takes the unrounded value: earnings of 104.2 are recorded as 104.2, while the
    // screen is given 105.
    if (LevelCompleteAnalytics* records = m_levelCompleteAnalytics.Get())
        records->SetMoneyEarned(m_levelEarnings);
    m_drivingRestarted = false;
}

// Rounds up before the conversion, which would otherwise cut the fraction off: 104.2 becomes 105,
// and 104.0 stays 104.
std::int64_t GameManager::PaidAmount(float earnings) {
    return static_cast<std::int64_t>(std::ceil(earnings));
}

// Linear in the current level, which counts from 0, so the first level pays the base alone. With
// the fallback values, level 3 gives 100 + 2 × 3 = 106.
float GameManager::CalculateEarnings() const {
    const float level = static_cast<float>(GameProgressManager::CurrentLevel());
    const auto settings = Zembra::GetGameSettings();
    if (!settings || !settings->gameplaySettings)
        return FALLBACK_BASE_EARNINGS + FALLBACK_EARNINGS_PER_LEVEL * level;
    const auto& gameplay = *settings->gameplaySettings;
    return static_cast<float>(gameplay.baseEarnings) + gameplay.earningsModifier * level;
}

void GameManager::KeldorCopFailed() {
    if (LevelManager* levels = LevelManager::Instance()) levels->LoadKeldorCopScene();
}

// The stage is completed before the fade starts, so that LoadCurrentLevel in the callback already
// finds the next level.
void GameManager::ResetGame() {
    if (GameProgressManager* progress = GameProgressManager::Instance())
        progress->CompleteStage(GameProgressManager::CurrentStage() + 1, -1);
    BehindFade([](const Engine::Ref<PopUpTransition>& transition) {
        LevelManager* levels = LevelManager::Instance();
        // With nothing to load, the fade is still opened, or the screen would stay covered.
        if (!levels) return Uncover(transition);
        // The transition is carried on into the load's callback: the screen stays covered until
        // the scene is there and the start screen has replaced the old one.
        levels->LoadCurrentLevel([transition] {
            GameScreenManager::ReplaceScreen(GameScreenManager::START_SCREEN);
            Uncover(transition);
        });
    });
}

void GameManager::SetLevelCompleteButton(const std::string& button) {
    if (LevelCompleteAnalytics* records = m_levelCompleteAnalytics.Get())
        records->LevelComplete(button);
}

void GameManager::OnChaseLevelLoaded(Engine::Ref<ChaseLevel> level) {
    SetCurrentChaseLevel(std::move(level));
}

void GameManager::SetCurrentChaseLevel(Engine::Ref<ChaseLevel> level) {
    m_currentChaseLevel = std::move(level);
}

// Gives a default Vector3 when no placement object is set in the scene.
Engine::Vector3 GameManager::CarStartScreenPos() const {
    const Engine::GameObject* placement = m_carStartScreenPlacement.Get();
    return placement ? placement->transform().position() : Engine::Vector3();
}
