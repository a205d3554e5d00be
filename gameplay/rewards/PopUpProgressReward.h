#pragma once

#include "core/UI/PopUpBase.h"
#include "gameplay/rewards/ProgressRewardBinding.h"
#include "gameplay/rewards/ProgressRewardItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZBGameplay {

// After a level: the meter fills toward the next cosmetic to earn. At 100
// the cosmetic is offered for a rewarded video (or given at once when reward
// ads are off) and, after a delay, may be declined; below 100 the pop-up
// closes by itself after a pause. Every path ends in one close with one
// result for the caller; a failed or skipped video leaves the offer open.
// With no cosmetic left to fill it closes at once with PopupNotShown.
//
// Life cycle, as PopUpBase, and:
//   Config       marks a pop-up of this kind as showing, starts the meter;
//   destruction  clears the mark (its routines stop with it).
// The back key does not close it. Main thread only.
class PopUpProgressReward final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PopUpProgressReward";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpProgressReward";
    static constexpr float CONTINUE_DELAY = 2.0f;
    static constexpr const char* CONTEXT = "progress_reward";
    static constexpr const char* EVENT_NAME = "progress_reward";
    static void RegisterType();

    using Result = ProgressRewardResult;
    using Callback = std::function<void(Result)>;

    void Config(std::int32_t levelForOverride, Callback callback = {});
    static bool IsShowing() { return s_isShowing; }
    // Back to no pop-up showing (tests).
    static void Reset() { s_isShowing = false; }
    void SetUnlockID(const std::string& unlockClientID) { m_unlockClientID = unlockClientID; }
    const std::string& unlockClientID() const { return m_unlockClientID; }

    virtual void ProgressFlowComplete(bool hasUnlocked);
    virtual void OnRewardVideoClicked();
    virtual void OnNoThanksPressed();

    bool AllowHardBackButtonPress() const override { return false; }

    // Called by the meter when nothing is left to fill.
    void NothingToFill();

protected:
    void OnBehaviourDestroy() override;

private:
    Engine::Routine UnlockedFlow(float noThanksDelay);
    Engine::Routine StillLockedFlow(float delay);
    void Award(bool rewardAd);
    void CloseWithResult(Result result);

    Engine::Ref<ProgressRewardItem> m_progressRewardItem;
    Engine::Ref<Engine::GameObject> m_rewardedVideoButton;
    Engine::Ref<Engine::GameObject> m_noThanksButton;
    float m_rewardAdSuccessCloseDelayInSeconds = 1.0f;
    Engine::Ref<Engine::UI::Image> m_iconImage;  // optional
    std::string m_unlockClientID;
    Engine::RoutineHandle m_unlockedFlow;
    Callback m_levelCompleteCallback;
    bool m_decided = false;  // awarded or declined: no second outcome
    bool m_resultSent = false;

    static inline bool s_isShowing = false;
};

}  // namespace ZBGameplay
