/*
 * Drives the end of a level from the payout to the request for the next level. Config shows the
 * reward panel and hands it three callbacks; the first press pays the base earnings, and a
 * finished video pays the extra. A collect reaches TryUnlock through the interstitial's callback,
 * a double or triple through OnVideoSuccess. From there the unlock flow's answer leads to
 * OnProgressFinished and ResetGame. One-time flags keep the base payment, the unlock and the pips
 * from happening twice.
 */
#include "game/levelend/LevelCompleteScreen.h"

#include "core/Utils/CompositeFormat.h"
#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/levelend/ProgressRewardAnalytics.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"

#include <array>
#include <memory>
#include <string>

namespace {

// "$1,234,567".
std::string AmountText(std::int64_t amount) {
    const std::array<ZBCore::Utils::FormatArg, 1> args{amount};
    // If the composite format yields nothing, the plain digits are used, so 1234567 would read
    // "$1234567".
    return "$" + ZBCore::Utils::FormatComposite("{0:n0}", args).value_or(std::to_string(amount));
}

void Pay(std::int64_t amount) {
    if (auto* bank = ZBGameplay::SimpleBank::Instance())
        bank->AddMoney(amount, std::string(LevelCompleteScreen::LEVEL_COMPLETE_EARNINGS));
}

// The document's level-complete section, kept alive with the document.
std::shared_ptr<const ZBGameplay::IVideoEarningsButtons::Settings> ButtonSettings() {
    const auto document = Zembra::GetGameSettings();
    if (!document || !document->levelCompleteVideoRewardButton) return nullptr;
    // This shared_ptr points at the section but shares ownership of the whole document. A bare
    // pointer could dangle once the other owners let the document go while the panel still reads
    // its delays.
    return {document, document->levelCompleteVideoRewardButton.get()};
}

}  // namespace

void LevelCompleteScreen::RegisterType() {
    Engine::ComponentRegistry::Register<LevelCompleteScreen>(TYPE_NAME)
        .Field("m_topBarUI", &LevelCompleteScreen::m_topBarUI)
        .Field("m_videoEarningsButtons", &LevelCompleteScreen::m_videoEarningsButtons)
        .Field("m_earnedAmountText", &LevelCompleteScreen::m_earnedAmountText)
        .Field("m_caseSolvedText", &LevelCompleteScreen::m_caseSolvedText);
}

// The record component is added here so that its own first frame can open the record well before a
// result arrives. The panel stays hidden until Config has an amount to offer.
void LevelCompleteScreen::OnCreate() {
    m_progressRewardAnalytics = gameObject().AddComponent<ProgressRewardAnalytics>();
    if (VideoEarningsButtons* panel = m_videoEarningsButtons.Get())
        panel->gameObject().SetActive(false);
}

void LevelCompleteScreen::Config(std::int32_t amountEarned) {
    m_amountEarned = amountEarned;
    if (Engine::UI::Text* text = m_earnedAmountText.Get()) text->SetText(AmountText(amountEarned));
    VideoEarningsButtons* panel = m_videoEarningsButtons.Get();
    if (!panel) {
        Platform::Log::Error("game", "LevelCompleteScreen: no reward panel; the level ends here");
        return;
    }
    // The panel must be active before its Config, which starts timed routines; on a hidden panel
    // they do not start and no offer would appear.
    panel->gameObject().SetActive(true);
    // The callbacks can fire after an ad, when the screen may be gone, so each one asks the
    // reference again and does nothing on null.
    const Engine::Ref<LevelCompleteScreen> self(this);
    panel->Config(
        amountEarned, ButtonSettings(),
        [self](ButtonTypePressed type) {
            if (LevelCompleteScreen* screen = self.Get()) screen->OnButtonSelection(type);
        },
        [self](ButtonTypePressed type, int mult) {
            if (LevelCompleteScreen* screen = self.Get()) screen->OnVideoSuccess(type, mult);
        },
        false,
        [self] {
            if (LevelCompleteScreen* screen = self.Get()) screen->AdFailed();
        },
        -1.0f);
}

void LevelCompleteScreen::OnFirstFrame() {
    const LevelData* level =
        LevelManager::Exist() ? LevelManager::Instance()->currentLevelData() : nullptr;
    Engine::UI::Text* text = m_caseSolvedText.Get();
    // With no level, no label or an empty key, the text stays as the template has it.
    if (level && text && !level->caseSolvedLocalisedKey.empty())
        text->SetText(level->GetLocallisedCaseSolvedText());
    SetupPips();
}

// Builds the pips once; the flag is set even without a top bar, so a later call does nothing.
// GeneratePips has to come before the loop, which marks the pips it made.
void LevelCompleteScreen::SetupPips() {
    if (m_pipsGenerated) return;
    if (TopBarUI* bar = m_topBarUI.Get()) {
        bar->GeneratePips();
        // The level is done, so every one of its stages was passed.
        for (const Engine::Ref<TopBarPip>& pip : bar->pips())
            if (TopBarPip* shown = pip.Get()) shown->SetCompleted();
    }
    m_pipsGenerated = true;
}

// Runs before the panel starts a video, so the base earnings are paid even if that video fails.
// The flag matters on a retry: after a failed double, a collect pays nothing more but still goes
// on to the interstitial and the unlock.
void LevelCompleteScreen::OnButtonSelection(ButtonTypePressed type) {
    if (!m_moneyGiven) {
        Pay(m_amountEarned);
        m_moneyGiven = true;
    }
    if (type == ButtonTypePressed::COLLECT) {
        const Engine::Ref<LevelCompleteScreen> self(this);
        Zembra::ShowInterstitialAd(AdLocations::Int::LEVEL_COMPLETE, [self] {
            if (LevelCompleteScreen* screen = self.Get()) screen->TryUnlock();
        });
    }
    SetButtonsInteractive(false);
}

// Also called for a plain collect, with a multiplier of 1, so the button's name is recorded before
// the early return. A collect leaves TryUnlock to the interstitial's callback.
void LevelCompleteScreen::OnVideoSuccess(ButtonTypePressed type, int mult) {
    if (GameManager* manager = GameManager::Instance())
        manager->SetLevelCompleteButton(ToString(type));
    if (type == ButtonTypePressed::COLLECT) return;
    // 64-bit, as the bank counts: a large level's triple must not wrap round.
    Pay(static_cast<std::int64_t>(m_amountEarned) * (static_cast<std::int64_t>(mult) - 1));
    TryUnlock();
}

// Undoes the lock set by OnButtonSelection so the player can try again or collect.
void LevelCompleteScreen::AdFailed() {
    SetButtonsInteractive(true);
}

void LevelCompleteScreen::SetButtonsInteractive(bool interactive) {
    VideoEarningsButtons* panel = m_videoEarningsButtons.Get();
    if (!panel) return;
    for (Engine::UI::Button* button : panel->GetComponentsInChildren<Engine::UI::Button>())
        button->SetInteractable(interactive);
}

void LevelCompleteScreen::TryUnlock() {
    if (m_alreadyTriedUnlock) return;
    m_alreadyTriedUnlock = true;
    const Engine::Ref<LevelCompleteScreen> self(this);
    auto finished = [self](ProgressRewardManager::Result result) {
        if (LevelCompleteScreen* screen = self.Get()) screen->OnProgressFinished(result);
    };
    ProgressRewardManager* rewards = ProgressRewardManager::Instance();
    // Without a manager the flow is answered here, as the game would otherwise never be asked for
    // the next level.
    if (!rewards) return finished(ProgressRewardManager::Result::PopupNotShown);
    rewards->TryDoUnlockFlow(ZBGameplay::GameProgressManager::CurrentLevel(), finished);
}

// The result is recorded before ResetGame asks for the next level, while the record component is
// still at hand.
void LevelCompleteScreen::OnProgressFinished(ProgressRewardManager::Result result) {
    if (ProgressRewardAnalytics* records = m_progressRewardAnalytics.Get())
        records->ProgressFinished(ZBGameplay::ToString(result));
    ResetGame();
}

void LevelCompleteScreen::ResetGame() {
    if (GameManager* manager = GameManager::Instance()) manager->ResetGame();
}
