#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBAttribution::Attribution {

// Reports the install's conversion value: a small integer that grows with one metric (ad
// revenue, ad impressions, sessions or play time, as the settings choose), looked up in the
// settings' threshold table. The value only rises; each rise sends the metric to the SDK as an
// in-app event (when the settings allow), and each evaluation logs an "appsflyer_conversion"
// record. Silent without the settings section or after the attribution window.
class AppsFlyerConversionValueManager {
public:
    enum class ConversionMethod : int {
        REVENUE = 0,
        IMPRESSION = 1,
        SESSION = 2,
        SESSION_TIME = 3
    };

    static constexpr const char* APPSFLYER_REVENUE_EVENT = "af_skad_revenue";
    static constexpr const char* APPSFLYER_REVENUE_PARAM = "af_revenue";
    static constexpr const char* APPSFLYER_IMPRESSIONS_EVENT = "ad_impressions";
    static constexpr const char* APPSFLYER_IMPRESSIONS_PARAM = "impressions_count";
    static constexpr const char* APPSFLYER_SESSIONS_EVENT = "game_sessions";
    static constexpr const char* APPSFLYER_SESSIONS_PARAM = "sessions_count";
    static constexpr const char* APPSFLYER_SESSIONS_TIME_EVENT = "accumulative_session_time";
    static constexpr const char* APPSFLYER_SESSIONS_TIME_PARAM = "session_time";
    static constexpr const char* BANNER_FORMAT = "Banner";

    // `now`: epoch milliseconds; empty: the system clock.
    explicit AppsFlyerConversionValueManager(std::function<std::int64_t()> now = {});
    ~AppsFlyerConversionValueManager();
    AppsFlyerConversionValueManager(const AppsFlyerConversionValueManager&) = delete;
    AppsFlyerConversionValueManager& operator=(const AppsFlyerConversionValueManager&) = delete;

    void SetSettings();
    void EarlyImpressionEvent(std::optional<double> publisherRevenue);
    void ImpressionTrackedEvent(const std::string& adUnitId, const std::string& adUnitFormat,
                                std::optional<double> publisherRevenue);
    void AddRevenue(float revenue);
    void AddImpression();
    void DoOnApplicationPause(bool paused);
    void SendConversionValue();

    // Scanning down from the last threshold, the index of the first below the metric; 0 when
    // none is (or there is no table).
    static int CalculateConversionValue(const std::optional<std::vector<float>>& table,
                                        float metric);
    static const char* MethodName(ConversionMethod method);

    ConversionMethod conversionMethod() const { return m_conversionMethod; }
    bool settingsReceived() const { return m_appsFlyerSettingsReceived; }

private:
    void SetConversionMethod();
    void SendRawValueSinceLastCVUpdate();
    float Metric() const;
    std::int64_t Now() const;

    std::function<std::int64_t()> m_now;
    ConversionMethod m_conversionMethod = ConversionMethod::IMPRESSION;
    bool m_appsFlyerSettingsReceived = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ZBAttribution::Attribution
