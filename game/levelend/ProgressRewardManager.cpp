/*
 * Keeps the saved progress toward cosmetics, works out what a level adds and decides whether the
 * reward pop-up opens. TryDoUnlockFlow either answers its caller at once or hands the callback to
 * the pop-up, which then owes the answer. The pop-up's side reads and writes progress and raises
 * fill events through the functions BindGameplayToolkit installs. The manager holds no progress
 * itself: values go straight to the save store and settings are read afresh on each call.
 */
#include "game/levelend/ProgressRewardManager.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/RewardSettings.h"
#include "platform/engine/ComponentRegistry.h"

using ZBGameplay::PopUpProgressReward;
using ZBGameplay::RewardSettings;

void ProgressRewardManager::RegisterType() {
    Engine::ComponentRegistry::Register<ProgressRewardManager>(TYPE_NAME);
}

void ProgressRewardManager::SendItemFillStartedEvent() {
    ItemFillStartedEvent.Raise();
}

void ProgressRewardManager::SendItemFillEndedEvent(const std::string& clientID, bool unlocked) {
    ItemFillEndedEvent.Raise(clientID, unlocked);
}

void ProgressRewardManager::SendItemAtTargetPercent(const std::string& clientID) {
    ItemAtTargetPercent.Raise(clientID);
}

void ProgressRewardManager::ResetEvents() {
    ItemFillStartedEvent.Clear();
    ItemFillEndedEvent.Clear();
    ItemAtTargetPercent.Clear();
}

bool ProgressRewardManager::IsEnabled() const {
    // Missing settings count as switched off, so TryDoUnlockFlow answers PopupNotShown.
    const auto settings = RewardSettings::ProgressReward();
    return settings && settings->isEnabled;
}

float ProgressRewardManager::GetRewardProgressFromClientID(const std::string& clientID) const {
    // One key serves every cosmetic, with the client ID telling the entries apart; a cosmetic
    // without a saved value starts at 0.
    return Zembra::GetFloat(KEY_PROGRESS, 0.0f, clientID);
}

void ProgressRewardManager::SetNewProgressForClientID(const std::string& clientID, float progress) {
    Zembra::SetFloat(KEY_PROGRESS, progress, clientID);
}

// With overrides {50, -1, 0} and a default of 25, index 0 gives 50, index 1 falls back to 25,
// index 2 gives 0, and index 3, past the end, gives 25. Without settings the increase is 0.
std::int32_t ProgressRewardManager::GetRewardIncreaseForLevel(
    std::int32_t levelCompletionIndex) const {
    const auto settings = RewardSettings::ProgressReward();
    if (!settings) return 0;
    const auto& overrides = settings->progressTowardsRewardOverride;
    // A negative entry means "no override here"; 0 is a real one (the level adds nothing).
    if (overrides && levelCompletionIndex >= 0 &&
        static_cast<std::size_t>(levelCompletionIndex) < overrides->size()) {
        const std::int32_t entry = (*overrides)[static_cast<std::size_t>(levelCompletionIndex)];
        if (entry >= 0) return entry;
    }
    return GetDefaultReward();
}

std::int32_t ProgressRewardManager::GetDefaultReward() const {
    const auto settings = RewardSettings::ProgressReward();
    return settings ? settings->progressTowardsRewardDefault : 0;
}

bool ProgressRewardManager::HasProgressedEnoughToUnlock(const std::string& clientID) const {
    // Reaching the target exactly is enough.
    return GetRewardProgressFromClientID(clientID) >= TARGET_PERCENT;
}

void ProgressRewardManager::UserSkippedReward(const std::string& clientID) {
    SetNewProgressForClientID(clientID, 0.0f);
}

// The checks run from the cosmetics to the settings, and the pop-up is created only when all of
// them pass. Each early exit goes through notShown, so the caller gets its answer before this
// method returns.
void ProgressRewardManager::TryDoUnlockFlow(std::int32_t levelForOverride,
                                            ResultCallback callback) {
    // Holds the callback by reference, so the callback must not be moved away until the last
    // notShown exit has been passed.
    const auto notShown = [&callback] {
        if (callback) callback(Result::PopupNotShown);
    };
    const ZBGameplay::CosmeticManager* cosmetics = ZBGameplay::CosmeticManager::Instance();
    if (!cosmetics || cosmetics->HasUnlockedAllItemsInCosmeticOrder()) return notShown();
    // The showing pop-up answers only its own caller; this one must not wait forever.
    if (PopUpProgressReward::IsShowing()) return notShown();
    if (!IsEnabled()) return notShown();
    auto* popup =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpProgressReward>(PopUpProgressReward::PREFAB_NAME);
    // Not shown (the pop-up base has said why): the level flow goes on.
    if (!popup) return notShown();
    // From here the pop-up owns the callback and this method no longer answers.
    popup->Config(levelForOverride, std::move(callback));
}

// The installed functions look the manager up on every call instead of capturing it, so binding
// works before a manager exists and no stale pointer is kept.
void ProgressRewardManager::BindGameplayToolkit() {
    // Each entry goes through the live singleton; while the application quits
    // there is none and the binding's own fallbacks apply.
    ZBGameplay::ProgressRewardBinding& binding = ZBGameplay::GameBinding::Get().progressReward;
    binding.getRewardProgressFromClientID = [](const std::string& clientID) {
        const ProgressRewardManager* manager = Instance();
        return manager ? manager->GetRewardProgressFromClientID(clientID) : 0.0f;
    };
    binding.setNewProgressForClientID = [](const std::string& clientID, float progress) {
        if (ProgressRewardManager* manager = Instance())
            manager->SetNewProgressForClientID(clientID, progress);
    };
    binding.getRewardIncreaseForLevel = [](std::int32_t level) {
        const ProgressRewardManager* manager = Instance();
        return manager ? manager->GetRewardIncreaseForLevel(level) : 0;
    };
    // These three are static and need no instance, so the events are raised even when there is no
    // manager.
    binding.sendItemFillStartedEvent = &SendItemFillStartedEvent;
    binding.sendItemFillEndedEvent = &SendItemFillEndedEvent;
    binding.sendItemAtTargetPercent = &SendItemAtTargetPercent;
}
