/*
 * Takes the player from a filling meter to one result for the caller. Once ProgressFlowComplete is
 * called, the pop-up either waits briefly and closes, or offers the cosmetic, or awards it at
 * once. Two flags keep the outcome single: m_decided lets through either the award or the refusal,
 * and m_resultSent lets the callback and Close run once.
 */
#include "gameplay/rewards/PopUpProgressReward.h"

#include "core/Analytics/GameItemSchema.h"
#include "core/Zembra.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/RewardSettings.h"
#include "platform/ui/Button.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

namespace ZBGameplay {

namespace {

void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* live = object.Get()) live->SetActive(shown);
}

// Quantity 1 marks an award and 0 a refusal; nothing is recorded when analytics is absent.
void RecordItem(const std::string& id, std::int32_t quantity) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::GameItemSchema>(
            id, quantity, PopUpProgressReward::CONTEXT));
}

}  // namespace

void PopUpProgressReward::Config(std::int32_t levelForOverride, Callback callback) {
    // Stored before the meter is set up, because a failed item Config closes the pop-up within
    // this call and needs the callback to report PopupNotShown.
    m_levelCompleteCallback = std::move(callback);
    s_isShowing = true;
    SetShown(m_noThanksButton, false);
    SetShown(m_rewardedVideoButton, false);
    if (Engine::UI::Image* icon = m_iconImage.Get()) {
        CosmeticManager* cosmetics = CosmeticManager::Instance();
        if (const CosmeticDataPtr next = cosmetics ? cosmetics->GetNextUnlock(false) : nullptr)
            icon->SetSprite(next->displayImage);
    }
    ProgressRewardItem* item = m_progressRewardItem.Get();
    if (!item || !item->Config(levelForOverride, this)) NothingToFill();
}

void PopUpProgressReward::NothingToFill() {
    CloseWithResult(Result::PopupNotShown);
}

void PopUpProgressReward::OnBehaviourDestroy() {
    s_isShowing = false;
    PopUpBase::OnBehaviourDestroy();
}

void PopUpProgressReward::ProgressFlowComplete(bool hasUnlocked) {
    const auto settings = RewardSettings::ProgressReward();
    if (!hasUnlocked) {
        const std::int64_t ms = settings ? settings->stillLockedContinueTime : 0;
        // The setting is in milliseconds: 1500 waits 1.5 s, while 0 or missing settings fall back
        // to CONTINUE_DELAY, 2 s.
        StartRoutine(StillLockedFlow(ms == 0 ? CONTINUE_DELAY : static_cast<float>(ms) / 1000.0f));
        return;
    }
    SetShown(m_rewardedVideoButton, true);
    Zembra::IncreaseRewardAdOfferedCount();
    GameBinding::Get().progressReward.AtTarget(m_unlockClientID);
    // Without settings, or with reward ads off, the cosmetic is awarded within this call; the
    // pop-up still stays up for the closing delay.
    if (settings && settings->useRewardAd) {
        const float delay = static_cast<float>(settings->timeBeforeNoThanksShown) / 1000.0f;
        m_unlockedFlow = StartRoutine(UnlockedFlow(delay));
        return;
    }
    SetShown(m_rewardedVideoButton, false);
    Award(false);
}

Engine::Routine PopUpProgressReward::UnlockedFlow(float noThanksDelay) {
    co_await Engine::WaitForSeconds(noThanksDelay);
    SetShown(m_noThanksButton, true);
}

Engine::Routine PopUpProgressReward::StillLockedFlow(float delay) {
    co_await Engine::WaitForSeconds(delay);
    CloseWithResult(Result::RewardInProgress);
}

void PopUpProgressReward::OnRewardVideoClicked() {
    // m_decided is only tested here, not set, so the offer can still be refused until a video has
    // paid out. A video that ends after a refusal is stopped in Award.
    if (m_decided) return;
    const auto settings = RewardSettings::ProgressReward();
    const std::string location = settings && settings->adLocation ? *settings->adLocation : "";
    const Engine::Ref<PopUpProgressReward> self(this);
    // The video may end after the pop-up has gone: then it awards nothing.
    Zembra::ShowRewardAd(location, [self] {
        if (PopUpProgressReward* live = self.Get()) live->Award(true);
    });
}

// The video path and the free path both end here, and the caller gets AdRewardShown for either;
// reward_used in the event tells them apart.
void PopUpProgressReward::Award(bool rewardAd) {
    if (m_decided) return;
    m_decided = true;
    if (!m_unlockClientID.empty()) {
        if (CosmeticManager* cosmetics = CosmeticManager::Instance())
            cosmetics->UnlockItemWithClientID(m_unlockClientID, true);
        if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
            using Param = ZBCore::Ziroduzi::AnalyticsAccess::Param;
            analytics->SendEvent(EVENT_NAME, {Param("cosmetic_id", m_unlockClientID),
                                              Param("reward_used", rewardAd)});
        }
    }
    RecordItem(m_unlockClientID, 1);
    // Stopped before the buttons are hidden, otherwise the running wait could show the no-thanks
    // button again during the closing delay.
    if (m_unlockedFlow.IsRunning()) StopRoutine(m_unlockedFlow);
    for (Engine::UI::Button* button : GetComponentsInChildren<Engine::UI::Button>(true)) {
        button->SetInteractable(false);
        button->gameObject().SetActive(false);
    }
    const Engine::Ref<PopUpProgressReward> self(this);
    StartRoutine(CoroutineUtils::Delay(m_rewardAdSuccessCloseDelayInSeconds, [self] {
        if (PopUpProgressReward* live = self.Get()) live->CloseWithResult(Result::AdRewardShown);
    }));
}

void PopUpProgressReward::OnNoThanksPressed() {
    if (m_decided) return;
    m_decided = true;
    if (m_unlockedFlow.IsRunning()) StopRoutine(m_unlockedFlow);
    RecordItem(m_unlockClientID, 0);
    if (!m_unlockClientID.empty()) {
        if (CosmeticManager* cosmetics = CosmeticManager::Instance())
            cosmetics->SkipItemWithClientID(m_unlockClientID);
        GameBinding::Get().progressReward.SetProgress(m_unlockClientID, 0.0f);
    }
    CloseWithResult(Result::RewardRejected);
}

void PopUpProgressReward::CloseWithResult(Result result) {
    if (m_resultSent) return;
    m_resultSent = true;
    // Taken out first: it runs once, whatever it does.
    Callback callback = std::move(m_levelCompleteCallback);
    // The callback runs before Close, so the caller has its result before the pop-up starts to go
    // away.
    if (callback) callback(result);
    Close();
}

}  // namespace ZBGameplay
