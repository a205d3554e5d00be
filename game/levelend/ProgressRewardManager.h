#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"
#include "gameplay/rewards/ProgressRewardBinding.h"

#include <cstdint>
#include <functional>
#include <string>

// The game's side of the progress rewards: every completed level moves a bar
// toward the next cosmetic of the unlock order, and at the target the
// cosmetic is offered. It keeps each cosmetic's saved progress (shared with
// the toolkit's cosmetic manager through one key), says how much a level
// adds, opens the toolkit's progress-reward pop-up at the end of a level and
// raises the fill events the pop-up reports. The pop-up reaches it through
// the game binding point (BindGameplayToolkit).
//
// Every unlock flow is answered exactly once: when no pop-up opens (all
// unlocked, switched off, one already showing, no template) the answer is
// PopupNotShown at once, so the level flow never waits on nothing.
//
// Scene singleton with no state of its own; main thread only.
class ProgressRewardManager final : public ZBCore::Utils::MonoSingleton<ProgressRewardManager> {
public:
    static constexpr const char* TYPE_NAME = "ProgressRewardManager";
    static void RegisterType();

    static constexpr float TARGET_PERCENT = ZBGameplay::ProgressRewardBinding::TARGET_PERCENT;
    static constexpr const char* KEY_PROGRESS = ZBGameplay::ProgressRewardBinding::KEY_PROGRESS;

    using Result = ZBGameplay::ProgressRewardResult;
    using ResultCallback = std::function<void(Result)>;

    using BaiscDelegate = ZBCore::Events::HubEvent<>;
    using StringBoolDelegate = ZBCore::Events::HubEvent<const std::string&, bool>;
    using StringDelegate = ZBCore::Events::HubEvent<const std::string&>;

    // The bar starts filling.
    static inline BaiscDelegate ItemFillStartedEvent;
    // The bar stopped: client id, and whether it reached the target.
    static inline StringBoolDelegate ItemFillEndedEvent;
    // The pop-up enters its unlocked flow: client id.
    static inline StringDelegate ItemAtTargetPercent;

    static void SendItemFillStartedEvent();
    static void SendItemFillEndedEvent(const std::string& clientID, bool unlocked);
    static void SendItemAtTargetPercent(const std::string& clientID);

    // False without the settings' progress-reward section.
    bool IsEnabled() const;

    float GetRewardProgressFromClientID(const std::string& clientID) const;
    void SetNewProgressForClientID(const std::string& clientID, float progress);

    // The override for the level when it has one of 0 or more, else the
    // default increase.
    std::int32_t GetRewardIncreaseForLevel(std::int32_t levelCompletionIndex) const;

    bool HasProgressedEnoughToUnlock(const std::string& clientID) const;

    // Back to no progress for that cosmetic.
    void UserSkippedReward(const std::string& clientID);

    // Opens the pop-up for the level just completed, or answers
    // PopupNotShown at once; `callback` may be empty.
    void TryDoUnlockFlow(std::int32_t levelForOverride, ResultCallback callback = {});

    // Puts this manager behind the toolkit's progress-reward binding.
    static void BindGameplayToolkit();
    // Drops the events' subscribers (tests).
    static void ResetEvents();

protected:
    void Init() override {}

private:
    std::int32_t GetDefaultReward() const;
};
