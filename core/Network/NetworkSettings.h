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
    // Reachability is not reported by the device layer yet: always online.
    virtual bool IsAirplaneMode() { return false; }
};

// The offline gate asked before a play starts.
class NetworkSettingsManager {
public:
    // Keeps the core-UI delegate (the offline pop-up's template).
    void Initialise(Engine::Ref<CoreUI::IDelegate> del);

    NetworkSettings* Settings() { return m_settings.get(); }
    // Replaces where reachability comes from (tests, until the device layer reports it).
    void SetSettings(std::unique_ptr<NetworkSettings> settings) {
        m_settings = std::move(settings);
    }
    bool IsInAirplaneMode() { return m_settings && m_settings->IsAirplaneMode(); }
    // True when a play may start. Online it always may; the offline rules
    // (settings thresholds, the offline pop-up) come with the settings sections.
    bool CheckCanPlay(std::function<void()> closeCallback = {});

private:
    std::unique_ptr<NetworkSettings> m_settings;
    Engine::Ref<CoreUI::IDelegate> m_delegate;
};

}  // namespace ZBCore::Network
