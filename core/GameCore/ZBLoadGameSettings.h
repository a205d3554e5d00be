#pragma once

#include "core/Events/HubEvent.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ZBGameCore {

// The settings wait on the loading screen: it keeps the screen up until the first remote
// settings document arrives or a short countdown runs out, whichever comes first, and reports
// which one it was (one game-loaded record) before it lets the screen go. The countdown counts
// real frame time, at most MAX_FRAME_TIME a frame, so a stalled frame counts as one short one.
//
//   OnFirstFrame  registers with the game-core access, listens for settings updates, starts
//                 the countdown (2500 ms on the first boot, the document's
//                 timeoutOnSubsequentBoots or 1000 ms later) and stamps LoadingStartTime;
//   OnUpdate      counts down;
//   OnDestroy     stops listening.
class ZBLoadGameSettings final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameCore.ZBLoadGameSettings";
    static void RegisterType();

    using SettingsUpdatedEvent = ZBCore::Events::HubEvent<>;

    static constexpr std::int64_t TIME_WAIT_MS_FIRST_BOOT = 2500;
    static constexpr std::int64_t TIME_WAIT_MS_OTHER_BOOT = 1000;
    static constexpr float MAX_FRAME_TIME = 1.0f / 30.0f;

    // When the wait started (epoch ms); -1 until then. The settings manager measures how long
    // the player waited for the settings from it.
    static inline std::int64_t LoadingStartTime = -1;

    // The settings layer's settings-updated event, which this layer cannot name; set when that
    // layer registers. Without it the wait only counts down.
    static void SetGameSettingsUpdatedEvent(SettingsUpdatedEvent* event) {
        s_gameSettingsUpdated = event;
    }
    // The settings document's timeoutOnSubsequentBoots, none when the document has no
    // loading-screen section; also the settings layer's, set when it registers.
    using SubsequentBootTimeoutSource = std::function<std::optional<std::int64_t>()>;
    static void SetSubsequentBootTimeoutSource(SubsequentBootTimeoutSource source) {
        s_subsequentBootTimeout = std::move(source);
    }
    // LoadingStartTime back to -1 (tests).
    static void ResetStatics() { LoadingStartTime = -1; }

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

    float timeRemaining() const { return m_timeRemaining; }
    bool hasReported() const { return m_reported; }

    // The wait in ms for a boot count (this boot included) and the document's value, when it
    // has a loading-screen section.
    static std::int64_t WaitMilliseconds(std::int32_t boots,
                                         const std::int64_t* timeoutOnSubsequentBoots);

private:
    void HandleGameSettingsUpdated();
    void TimeOut();
    // The one report: the record, then the unregistration; later calls do nothing.
    void Finish(bool gameSettingsReceived);
    void StopListening();

    float m_timeRemaining = 0.0f;  // seconds
    bool m_reported = false;
    SettingsUpdatedEvent* m_listeningTo = nullptr;

    static inline SettingsUpdatedEvent* s_gameSettingsUpdated = nullptr;
    static inline SubsequentBootTimeoutSource s_subsequentBootTimeout;
};

}  // namespace ZBGameCore
