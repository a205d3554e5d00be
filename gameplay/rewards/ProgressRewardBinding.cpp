/*
 * Lets the progress-reward code read and write progress and report fill events without knowing
 * which entries the game has set. Calling an empty std::function throws, so each method tests its
 * entry first and otherwise takes its fallback.
 */
#include "gameplay/rewards/ProgressRewardBinding.h"

#include "core/Zembra.h"

namespace ZBGameplay {

const char* ToString(ProgressRewardResult result) {
    switch (result) {
        case ProgressRewardResult::AdRewardShown:
            return "AdRewardShown";
        case ProgressRewardResult::RewardRejected:
            return "RewardRejected";
        case ProgressRewardResult::RewardInProgress:
            return "RewardInProgress";
        case ProgressRewardResult::PopupNotShown:
            return "PopupNotShown";
    }
    // Reached only by a value outside the four enumerators, such as one cast from an int.
    return "?";
}

float ProgressRewardBinding::GetProgress(const std::string& clientID) const {
    if (getRewardProgressFromClientID) return getRewardProgressFromClientID(clientID);
    return Zembra::GetFloat(KEY_PROGRESS, 0.0f, clientID);
}

// The getter and setter fall back independently, so set both or neither; otherwise progress may be
// written to one place and read from another.
void ProgressRewardBinding::SetProgress(const std::string& clientID, float progress) const {
    if (setNewProgressForClientID) {
        setNewProgressForClientID(clientID, progress);
        return;
    }
    Zembra::SetFloat(KEY_PROGRESS, progress, clientID);
}

std::int32_t ProgressRewardBinding::GetIncrease(std::int32_t level) const {
    return getRewardIncreaseForLevel ? getRewardIncreaseForLevel(level) : 0;
}

void ProgressRewardBinding::FillStarted() const {
    if (sendItemFillStartedEvent) sendItemFillStartedEvent();
}

void ProgressRewardBinding::FillEnded(const std::string& clientID, bool unlocked) const {
    if (sendItemFillEndedEvent) sendItemFillEndedEvent(clientID, unlocked);
}

void ProgressRewardBinding::AtTarget(const std::string& clientID) const {
    if (sendItemAtTargetPercent) sendItemAtTargetPercent(clientID);
}

}  // namespace ZBGameplay
