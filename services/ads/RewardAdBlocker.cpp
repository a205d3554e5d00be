/*
 * Drives the timed retries of a rewarded request through two phases. Tick first runs the close and
 * ping timers and asks the delegate for retries, then, once the duration is up, runs only the
 * overtime timer. Outcomes arrive through OnAttemptOutcome, which either finishes, starts a retry
 * that was held back, or just frees the next ping to make one.
 */
#include "services/ads/RewardAdBlocker.h"

#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/engine/Time.h"
#include "settings/GameSettings.h"

#include <algorithm>

namespace ZBAds {

namespace {
double Seconds(std::int64_t millis) {
    return static_cast<double>(millis) / 1000.0;
}
}  // namespace

void RewardAdBlocker::OnUpdate() {
    Tick(Engine::Time::unscaledDeltaTime());
}

void RewardAdBlocker::Tick(double elapsedSeconds) {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !m_delegate || m_finished) return;
    const ZBGameSettings::AdSettings* ads = settings->GetAdSettings();
    if (!ads) return;
    const ZBGameSettings::RewardAdBlockerSettings* blocker = ads->rewardAdBlockerSettings.get();

    if (m_pendingFinish) {
        m_overtimeTimer += elapsedSeconds;
        // An overtimeToKill of 500 ms still waits 1 s, and 3000 ms waits 3 s. The minimum also
        // applies if the blocker settings have gone, so a pending finish still ends.
        const double kill = blocker
                                ? std::max(MIN_OVERTIME_SECONDS, Seconds(blocker->overtimeToKill))
                                : MIN_OVERTIME_SECONDS;
        if (m_overtimeTimer >= kill) {
            // Set before the call, so a Tick reached from the delegate returns at once.
            m_finished = true;
            m_delegate->KillRewardAdBlocker();
        }
        return;
    }
    if (!blocker) return;
    m_closeTimer += elapsedSeconds;
    m_pingTimer += elapsedSeconds;
    // Tested before the ping, so when both fall due in one frame only one retry is made.
    if (m_closeTimer >= Seconds(blocker->duration)) {
        if (m_waitingOnShowAttemptCallback)
            m_pendingRetry = false;
        else
            RetryShow();
        m_pendingFinish = true;
    } else if (m_pingTimer >= Seconds(blocker->retryInterval)) {
        if (m_waitingOnShowAttemptCallback)
            m_pendingRetry = true;
        else
            RetryShow();
    }
}

void RewardAdBlocker::RetryShow() {
    m_waitingOnShowAttemptCallback = true;
    m_pendingRetry = false;
    m_pingTimer = 0.0;
    if (m_delegate) m_delegate->RetryRewardVideo();
}

void RewardAdBlocker::OnAttemptOutcome() {
    m_waitingOnShowAttemptCallback = false;
    // Finishing comes before a held retry, so no new attempt starts after the duration is up. The
    // delegate is not called here; the end shows through IsFinished.
    if (m_pendingFinish)
        m_finished = true;
    else if (m_pendingRetry)
        RetryShow();
}

}  // namespace ZBAds
