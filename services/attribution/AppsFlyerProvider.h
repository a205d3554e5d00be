#pragma once

#include "services/attribution/AppsFlyerConversionValueManager.h"
#include "services/attribution/AttributionManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZBAttribution::Attribution {

// The install-attribution SDK's provider. Only a young install starts it (and one updated from a
// version without attribution never does), only once per process, and only while the player's
// consent allows: a refusal stops it once the SDK has said it started, and a later consent does
// not start it again. The SDK is told who the player is, and, once started, the conversion values
// are reported.
class AppsFlyerProvider final : public ProviderBase {
public:
    static constexpr int DISABLE_AFTER_HOURS_DEFAULT = 2500;
    static constexpr std::int64_t HOUR_MS = 3'600'000;
    // The developer key, from the build setting (empty when the build gave none).
    static const char* DeveloperKey();

    // `now`: epoch milliseconds; empty: the system clock.
    explicit AppsFlyerProvider(std::function<std::int64_t()> now = {});
    ~AppsFlyerProvider() override;

    void Initialise() override;
    void DoOnApplicationPause(bool paused) override;

    bool ShouldInitialise();
    // The install-age limit in milliseconds: the settings' hours, else the default's.
    static std::int64_t DisableAfterMs(const std::optional<std::int32_t>& systemDisableAfterHours);
    // The pretty JSON of the vendor id and (with an authenticated player) the player id.
    static std::string CustomerUserId();
    void SetCustomerUserID();
    void CheckGDPRState();

    bool started() const { return m_appsFlyerStarted; }
    bool userDeclined() const { return m_userDeclined; }
    bool startCallbackCalled() const { return m_appsFlyerStartCallbackCalled; }
    AppsFlyerConversionValueManager* conversionValueManager() const {
        return m_appsFlyerConversionValueManager.get();
    }

private:
    void StartAppsFlyer();
    void CheckUserDeclined();
    void OnAppsFlyerStarted();
    std::int64_t Now() const;

    std::function<std::int64_t()> m_now;
    std::unique_ptr<AppsFlyerConversionValueManager> m_appsFlyerConversionValueManager;
    bool m_userDeclined = false;
    bool m_appsFlyerStarted = false;
    bool m_appsFlyerStartCallbackCalled = false;
    bool m_subscribed = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ZBAttribution::Attribution
