#pragma once

#include "core/UI/CoreUI.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <memory>

namespace ZBCore::Network {

// Whether the device can reach the internet at all.
class NetworkSettings {
public:
    virtual ~NetworkSettings() = default;
    // True when the device reaches the internet neither through the carrier's
    // data network nor through a local network.
    virtual bool IsAirplaneMode();
};

// The offline gate asked before a play starts.
class NetworkSettingsManager {
public:
    static constexpr const char* NO_INTERNET_CONNECTION_EVENT = "no_internet_connection";

    // Keeps the core-UI delegate (the offline pop-up's template).
    void Initialise(Engine::Ref<CoreUI::IDelegate> del);

    NetworkSettings* Settings() { return m_settings.get(); }
    bool IsInAirplaneMode() { return m_settings && m_settings->IsAirplaneMode(); }
    // True when a play may start: always online; offline too unless the
    // settings' force-connection section is enabled and the plays, boots and
    // sessions have all reached its thresholds. Then the offline pop-up shows
    // (it calls `closeCallback` when it closes, once online again), the
    // "no_internet_connection" event goes out, and the answer is false.
    // Anything missing for blocking (the pop-up's template, the settings, the
    // section) lets the play go ahead.
    bool CheckCanPlay(std::function<void()> closeCallback = {});

private:
    std::unique_ptr<NetworkSettings> m_settings;
    Engine::Ref<CoreUI::IDelegate> m_delegate;
};

}  // namespace ZBCore::Network
