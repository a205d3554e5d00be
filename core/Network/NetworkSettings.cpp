/*
 * Decides whether a play may start while the device is offline. CheckCanPlay is a chain of early
 * exits that each allow the play; only when none applies does it open the pop-up and answer false.
 * Until Initialise has run there is no settings object, so plays are allowed.
 */
#include "core/Network/NetworkSettings.h"

#include "core/UI/PopUpForceConnection.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Device.h"

namespace ZBCore::Network {

bool NetworkSettings::IsAirplaneMode() {
    return Platform::Device::InternetReachability() == Platform::NetworkReachability::NotReachable;
}

void NetworkSettingsManager::Initialise(Engine::Ref<CoreUI::IDelegate> del) {
    m_delegate = std::move(del);
    m_settings = std::make_unique<NetworkSettings>();
}

bool NetworkSettingsManager::CheckCanPlay(std::function<void()> closeCallback) {
    if (!m_settings || !m_settings->IsAirplaneMode()) return true;
    CoreUI::IDelegate* del = m_delegate.Get();
    if (!del) return true;
    const Engine::TemplateRef popUp = del->GetForceConnectionPopUp();
    if (popUp.empty()) return true;

    auto* settingsAccess = Ziroduzi::GameSettings();
    const auto settings = settingsAccess ? settingsAccess->GetCoreSettings() : nullptr;
    if (!settings || !settings->forceConnectionSettings) return true;
    const auto& rules = *settings->forceConnectionSettings;
    if (!rules.enabled) return true;

    auto* core = Ziroduzi::Core();
    const Stats::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    const int plays = stats ? stats->GetTotalNumberOfPlays() : 0;
    const int boots = stats ? stats->GetNumberOfBoots() : 0;
    const int sessions = stats ? stats->GetNumberOfSessions() : 0;
    // A count equal to its threshold passes on: with showAfterXGames at 3, 2 plays return true
    // here and 3 go to the next test. Without statistics the counts are 0, so a threshold above 0
    // allows the play.
    if (plays < rules.showAfterXGames) return true;
    if (boots < rules.showAfterXBoots) return true;
    if (sessions < rules.showAfterXSessions) return true;

    // Without an analytics handler only the event is skipped; the pop-up still opens.
    if (auto* analytics = Ziroduzi::Analytics(); analytics && analytics->handler())
        analytics->SendEvent(NO_INTERNET_CONNECTION_EVENT);
    UI::PopUpBase::ShowPopup<UI::PopUpForceConnection>(popUp, std::move(closeCallback));
    return false;
}

}  // namespace ZBCore::Network
