#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ZBGameplay {

// The outcome the progress-reward pop-up hands its caller (the game's
// ProgressRewardManager.Result).
enum class ProgressRewardResult : int {
    AdRewardShown = 0,     // the cosmetic was awarded
    RewardRejected = 1,    // declined
    RewardInProgress = 2,  // the meter is below the target
    PopupNotShown = 3,     // nothing to show
};

const char* ToString(ProgressRewardResult result);

// What the pop-up uses of the game's progress-reward manager: the saved
// progress per cosmetic, the increase of a level and the three fill events.
// Unset entries: the progress is read and written under the shared key
// directly, a level adds nothing, and the events go nowhere.
struct ProgressRewardBinding {
    static constexpr const char* KEY_PROGRESS = "progress_reward_current_progress";
    static constexpr float TARGET_PERCENT = 100.0f;

    std::function<float(const std::string& clientID)> getRewardProgressFromClientID;
    std::function<void(const std::string& clientID, float progress)> setNewProgressForClientID;
    std::function<std::int32_t(std::int32_t levelCompletionIndex)> getRewardIncreaseForLevel;
    std::function<void()> sendItemFillStartedEvent;
    std::function<void(const std::string& clientID, bool unlocked)> sendItemFillEndedEvent;
    std::function<void(const std::string& clientID)> sendItemAtTargetPercent;

    // The entries, or their fallbacks.
    float GetProgress(const std::string& clientID) const;
    void SetProgress(const std::string& clientID, float progress) const;
    std::int32_t GetIncrease(std::int32_t level) const;
    void FillStarted() const;
    void FillEnded(const std::string& clientID, bool unlocked) const;
    void AtTarget(const std::string& clientID) const;
};

}  // namespace ZBGameplay
