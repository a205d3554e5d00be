#pragma once

#include "core/UI/PopUpBase.h"

namespace ZBAds {

// A waiting cover over a rewarded request while its ad is being fetched, switched on by the
// remote settings (adSettings.rewardAdBlockerSettings). It asks its delegate to show again every
// retry interval, never while a show attempt is outstanding, and once its duration is up it
// waits for the last attempt's outcome or the overtime (at least 1 s), then has the request end
// as failed. Its clocks run on unscaled frame time, so a paused game does not stop them.
//
// States: waiting for the first attempt's outcome (the show flow's own attempt) -> counting
// down -> pending finish -> finished (the last attempt reported) or killed (overtime reached).
class RewardAdBlocker final : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.RewardAdBlocker";
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/RewardAdBlocker";
    static constexpr double MIN_OVERTIME_SECONDS = 1.0;
    static void RegisterType();

    // The rewarded system, which retries and ends the request.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void RetryRewardVideo() = 0;
        virtual void KillRewardAdBlocker() = 0;
    };

    void Init(IDelegate* del) { m_delegate = del; }
    bool IsFinished() const { return m_finished; }

    // A retry now: an attempt outstanding, the ping timer from 0.
    void RetryShow();
    // An attempt's outcome: the provider's rewarded ad loaded, or a show failed.
    void AdLoaded() { OnAttemptOutcome(); }
    void AdShowFailed() { OnAttemptOutcome(); }

    // One frame of `elapsedSeconds` (OnUpdate passes the unscaled frame time).
    void Tick(double elapsedSeconds);
    void OnUpdate() override;

    // The rewarded system is going: no more calls into it.
    void Detach() { m_delegate = nullptr; }

private:
    void OnAttemptOutcome();

    double m_closeTimer = 0.0;
    double m_pingTimer = 0.0;
    double m_overtimeTimer = 0.0;
    bool m_finished = false;
    bool m_pendingRetry = false;
    bool m_pendingFinish = false;
    bool m_waitingOnShowAttemptCallback = true;
    IDelegate* m_delegate = nullptr;
};

}  // namespace ZBAds
