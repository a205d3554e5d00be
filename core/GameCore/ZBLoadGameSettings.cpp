/*
 * Times the wait for game settings and ends it once, either from the settings-updated event or
 * from the countdown. The first frame registers the component, subscribes and sets the countdown;
 * both endings then meet in Finish, which unsubscribes, records the outcome and unregisters. The
 * event and the timeout source are statics that have to be set before that first frame to have an
 * effect.
 */
#include "core/GameCore/ZBLoadGameSettings.h"

#include "core/Analytics/GameLoadedSchema.h"
#include "core/Debugger.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBGameCore {

namespace {

std::int32_t Boots() {
    auto* core = ZBCore::Ziroduzi::Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    // Missing use stats count as 0 boots, which selects the first-boot wait.
    return stats ? stats->GetNumberOfBoots() : 0;
}

}  // namespace

std::int64_t ZBLoadGameSettings::WaitMilliseconds(std::int32_t boots,
                                                  const std::int64_t* timeoutOnSubsequentBoots) {
    // Boots 0 and 1 both wait 2500 ms; from boot 2 a document value of 400 gives 400 ms, and none
    // gives 1000 ms.
    if (boots < 2) return TIME_WAIT_MS_FIRST_BOOT;
    return timeoutOnSubsequentBoots ? *timeoutOnSubsequentBoots : TIME_WAIT_MS_OTHER_BOOT;
}

void ZBLoadGameSettings::OnFirstFrame() {
    if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) gameCore->RegisterObject(this);
    if (s_gameSettingsUpdated) {
        // The pointer is kept so that unsubscribing reaches the same event even if the static is
        // set to another one meanwhile.
        m_listeningTo = s_gameSettingsUpdated;
        m_listeningTo->Subscribe(this, &ZBLoadGameSettings::HandleGameSettingsUpdated);
    }

    const std::int32_t boots = Boots();
    std::optional<std::int64_t> documentTimeout;
    // The document is asked only from the second boot on, as the first boot ignores its value.
    if (boots >= 2 && s_subsequentBootTimeout) documentTimeout = s_subsequentBootTimeout();
    const std::int64_t waitMs =
        WaitMilliseconds(boots, documentTimeout ? &*documentTimeout : nullptr);
    m_timeRemaining = static_cast<float>(static_cast<double>(waitMs) / 1000.0);
    LoadingStartTime = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    ZBCore::Debugger::Log(
        fmt::format("ZBLoadGameSettings: waiting up to {} ms for the settings (frame {})", waitMs,
                    Engine::Time::frameCount()),
        SharedSystems::CORE);
    // A wait of nothing (a document asking for 0 ms or less) ends at the first count.
    if (m_timeRemaining <= 0.0f) m_timeRemaining = 0.0f;
}

void ZBLoadGameSettings::OnUpdate() {
    if (m_reported) return;
    if (m_timeRemaining <= 0.0f) {
        // Only a wait that asked for none gets here: it ends now.
        TimeOut();
        return;
    }
    // A frame of 0.5 s takes off only 1/30 s, so a 1000 ms wait lasts about 30 frames at least.
    m_timeRemaining -= std::min(Engine::Time::unscaledDeltaTime(), MAX_FRAME_TIME);
    if (m_timeRemaining <= 0.0f) {
        m_timeRemaining = 0.0f;
        TimeOut();
    }
}

void ZBLoadGameSettings::OnDestroy() {
    StopListening();
}

void ZBLoadGameSettings::HandleGameSettingsUpdated() {
    Finish(true);
}

void ZBLoadGameSettings::TimeOut() {
    Finish(false);
}

void ZBLoadGameSettings::Finish(bool gameSettingsReceived) {
    // The first of the two ends the wait; the other never reports a second time.
    if (m_reported) return;
    // Set before anything else runs, so a call that comes back here during the steps below returns
    // at once.
    m_reported = true;
    m_timeRemaining = 0.0f;
    StopListening();
    const std::int32_t boots = Boots();
    ZBCore::Debugger::Log(fmt::format("ZBLoadGameSettings: {} on frame {}",
                                      gameSettingsReceived ? "settings arrived" : "timed out",
                                      Engine::Time::frameCount()),
                          SharedSystems::CORE);
    auto* core = ZBCore::Ziroduzi::Core();
    // Without use stats no record is sent, since the boot count would be a placeholder 0.
    if (core && core->GetUseStats()) {
        if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
            analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::GameLoadedSchema>(
                boots, gameSettingsReceived));
        }
    }
    // Comes last because unregistering can let go of the loading screen that this component sits
    // on.
    if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) gameCore->UnregisterObject(this);
}

void ZBLoadGameSettings::StopListening() {
    // Finish and OnDestroy both come here; the cleared pointer makes the second call do nothing.
    if (!m_listeningTo) return;
    m_listeningTo->Unsubscribe(this, &ZBLoadGameSettings::HandleGameSettingsUpdated);
    m_listeningTo = nullptr;
}

}  // namespace ZBGameCore
