/*
 * Turns ad events, settings updates and pauses into conversion values. Totals are kept in the core
 * save values, so they build up whichever method is active, and only the active method's trigger
 * leads to SendConversionValue. That method reads the metric, looks up its index in the table,
 * stores a higher index and logs a record. The settings section is fetched afresh for each use,
 * and the save and statistics services are checked for null each time.
 */
#include "services/attribution/AppsFlyerConversionValueManager.h"

#include "core/Analytics/AttributionConversionSchema.h"
#include "core/SaveData/Buckets/BucketAttribution.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "services/attribution/AttributionAdEvents.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"

#include <fmt/format.h>

namespace ZBAttribution::Attribution {

using Bucket = ZBCore::SaveData::BucketAttribution;
using ZBCore::Events::SubscriberId;

namespace {

// The returned pointer lies inside the document that holder keeps alive, so a caller may use it
// only while its holder is in scope. Null means no settings access, no document or no attribution
// section.
const ZBGameSettings::GameSettings::AppsFlyerAttributionSettings* Section(
    std::shared_ptr<ZBGameSettings::GameSettings>& holder) {
    ZBCore::Ziroduzi::GameSettingsAccess* access = ZBCore::Ziroduzi::GameSettings();
    holder = access ? access->GetGameSettings() : nullptr;
    return holder ? holder->appsFlyerAttributionSettings.get() : nullptr;
}

ZBCore::Stats::UseStatsManager* UseStats() {
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetUseStats() : nullptr;
}

}  // namespace

AppsFlyerConversionValueManager::AppsFlyerConversionValueManager(std::function<std::int64_t()> now)
    : m_now(std::move(now)) {
    // Settings that are already loaded are applied here, which can log a record and send an SDK
    // event before the constructor returns. Later documents come through the subscription below.
    SetSettings();
    // The handlers capture a raw this, so each one first tests this weak pointer, which expires
    // when the manager's members are destroyed.
    const std::weak_ptr<int> alive = m_alive;
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(SubscriberId::Key(this),
                                                                      [this, alive] {
                                                                          if (!alive.expired())
                                                                              SetSettings();
                                                                      });
    AttributionAdEvents::ImpressionTracked.Subscribe(
        SubscriberId::Key(this), [this, alive](const std::string& unit, const std::string& format,
                                               std::optional<double> revenue) {
            if (!alive.expired()) ImpressionTrackedEvent(unit, format, revenue);
        });
    AttributionAdEvents::EarlyImpression.Subscribe(SubscriberId::Key(this),
                                                   [this, alive](std::optional<double> revenue) {
                                                       if (!alive.expired())
                                                           EarlyImpressionEvent(revenue);
                                                   });
}

AppsFlyerConversionValueManager::~AppsFlyerConversionValueManager() {
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(SubscriberId::Key(this));
    AttributionAdEvents::ImpressionTracked.Unsubscribe(SubscriberId::Key(this));
    AttributionAdEvents::EarlyImpression.Unsubscribe(SubscriberId::Key(this));
}

std::int64_t AppsFlyerConversionValueManager::Now() const {
    return m_now ? m_now() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

const char* AppsFlyerConversionValueManager::MethodName(ConversionMethod method) {
    switch (method) {
        case ConversionMethod::REVENUE:
            return "REVENUE";
        case ConversionMethod::IMPRESSION:
            return "IMPRESSION";
        case ConversionMethod::SESSION:
            return "SESSION";
        case ConversionMethod::SESSION_TIME:
            return "SESSION_TIME";
    }
    return "IMPRESSION";
}

void AppsFlyerConversionValueManager::SetSettings() {
    std::shared_ptr<ZBGameSettings::GameSettings> holder;
    // Taken anew on each update, so a document without the section turns reporting off again. The
    // method is set before the send so that the evaluation uses the new metric.
    m_appsFlyerSettingsReceived = Section(holder) != nullptr;
    SetConversionMethod();
    SendConversionValue();
}

void AppsFlyerConversionValueManager::SetConversionMethod() {
    if (!m_appsFlyerSettingsReceived) return;
    std::shared_ptr<ZBGameSettings::GameSettings> holder;
    const auto* section = Section(holder);
    // A missing or unknown method name leaves the earlier choice in force, which is IMPRESSION at
    // the start. The match is exact and case-sensitive.
    if (!section || !section->conversionMethod) return;
    const std::string& method = *section->conversionMethod;
    if (method == "revenue")
        m_conversionMethod = ConversionMethod::REVENUE;
    else if (method == "impression")
        m_conversionMethod = ConversionMethod::IMPRESSION;
    else if (method == "session")
        m_conversionMethod = ConversionMethod::SESSION;
    else if (method == "session_time")
        m_conversionMethod = ConversionMethod::SESSION_TIME;
}

void AppsFlyerConversionValueManager::EarlyImpressionEvent(std::optional<double> publisherRevenue) {
    // Unknown revenue adds 0 but the impression still counts. Revenue goes first, then the
    // impression; as each step sends only under its own method, one ad leads to at most one
    // evaluation.
    AddRevenue(static_cast<float>(publisherRevenue.value_or(0.0)));
    AddImpression();
}

void AppsFlyerConversionValueManager::ImpressionTrackedEvent(
    const std::string&, const std::string& adUnitFormat, std::optional<double> publisherRevenue) {
    // Only banners add revenue here, and they do not raise the impression count. Interstitial and
    // rewarded ads bring theirs through EarlyImpressionEvent, so adding it here as well would
    // count it twice.
    if (adUnitFormat == BANNER_FORMAT)
        AddRevenue(static_cast<float>(publisherRevenue.value_or(0.0)));
}

void AppsFlyerConversionValueManager::AddRevenue(float revenue) {
    if (ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core()) {
        // Two sums grow together: the total feeds the threshold lookup and is not reset here,
        // while the second holds what has not yet been sent to the SDK and returns to 0 after a
        // send.
        core->SetFloat(Bucket::ATTR_TOTAL_REVENUE,
                       core->GetFloat(Bucket::ATTR_TOTAL_REVENUE, 0.0f) + revenue);
        core->SetFloat(Bucket::REVENUE_SINCE_LAST_CV_UPDATE,
                       core->GetFloat(Bucket::REVENUE_SINCE_LAST_CV_UPDATE, 0.0f) + revenue);
    }
    // The sums are saved first because the evaluation reads them back from the save values.
    if (m_conversionMethod == ConversionMethod::REVENUE) SendConversionValue();
}

void AppsFlyerConversionValueManager::AddImpression() {
    if (ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core())
        core->SetInt(Bucket::ATTR_TOTAL_IMPRESSIONS,
                     core->GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0) + 1);
    if (m_conversionMethod == ConversionMethod::IMPRESSION) SendConversionValue();
}

void AppsFlyerConversionValueManager::DoOnApplicationPause(bool paused) {
    // Play time is evaluated both on pause and on resume, the session count only on resume.
    if (m_conversionMethod == ConversionMethod::SESSION_TIME ||
        (m_conversionMethod == ConversionMethod::SESSION && !paused))
        SendConversionValue();
}

int AppsFlyerConversionValueManager::CalculateConversionValue(
    const std::optional<std::vector<float>>& table, float metric) {
    if (!table) return 0;
    // The comparison is strict, so a metric equal to a threshold stays one step lower. With the
    // table {0, 1, 5}, a metric of 3 fails at 5 and passes at 1, giving 1; a metric of 1 gives 0.
    // The scan returns the highest index that passes, so the thresholds need to be in ascending
    // order. An empty table gives 0.
    for (int i = static_cast<int>(table->size()) - 1; i >= 0; --i)
        if ((*table)[static_cast<std::size_t>(i)] < metric) return i;
    return 0;
}

float AppsFlyerConversionValueManager::Metric() const {
    const ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    const ZBCore::Stats::UseStatsManager* stats = UseStats();
    switch (m_conversionMethod) {
        case ConversionMethod::REVENUE:
            // A missing service reads as 0, which the table lookup then treats like any other
            // metric.
            return core ? core->GetFloat(Bucket::ATTR_TOTAL_REVENUE, 0.0f) : 0.0f;
        case ConversionMethod::IMPRESSION:
            return core ? static_cast<float>(core->GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0))
                        : 0.0f;
        case ConversionMethod::SESSION:
            return stats ? static_cast<float>(stats->GetNumberOfSessions()) : 0.0f;
        case ConversionMethod::SESSION_TIME:
            return stats ? static_cast<float>(stats->GetAccumulativeSessionTimeSeconds()) : 0.0f;
    }
    return 0.0f;
}

void AppsFlyerConversionValueManager::SendConversionValue() {
    if (!m_appsFlyerSettingsReceived) return;
    std::shared_ptr<ZBGameSettings::GameSettings> holder;
    const auto* section = Section(holder);
    if (!section) return;
    const ZBCore::Stats::UseStatsManager* stats = UseStats();
    // Without statistics the install counts as made just now, so its age is about 0. An age
    // exactly equal to the window still reports.
    const std::int64_t installTime = stats ? stats->GetInstallTime() : Now();
    if (Now() - installTime > static_cast<std::int64_t>(section->attributionWindow)) return;

    const float metric = Metric();
    const int value = CalculateConversionValue(section->conversionTable, metric);
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    // The default of -1 lets a first result of 0 count as a rise. With 2 stored, a new result of 1
    // or 2 changes nothing and sends no SDK event.
    if (core && value > core->GetInt(Bucket::CURRENT_CV, -1)) {
        // Stored even when the settings forbid sending, so a rise passed in that state is not sent
        // later for the same value. The unsent revenue stays in its sum and goes out with the next
        // permitted rise.
        core->SetInt(Bucket::CURRENT_CV, value);
        if (section->sendDataToAppsFlyer) SendRawValueSinceLastCVUpdate();
    }
    auto record =
        std::make_shared<ZBAnalytics::Analytics::AppsFlyerConversionSchema>("conversion_value");
    record->SetDescription(MethodName(m_conversionMethod));
    // This is the result of the present evaluation, not the stored maximum, so it can be lower
    // than CURRENT_CV, for example after the settings switch to another method.
    record->SetValue(value);
    record->SetCummulativeValue(metric);
    if (ZBCore::Ziroduzi::AnalyticsAccess* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->AddEvent(std::move(record));
}

// Sends the raw metric, not the table index. Revenue goes out as the amount since the last send;
// the other three methods send their running totals and reset nothing.
void AppsFlyerConversionValueManager::SendRawValueSinceLastCVUpdate() {
    Platform::IAttributionSdk& sdk = Platform::AnalyticsSdks::Attribution();
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    const ZBCore::Stats::UseStatsManager* stats = UseStats();
    switch (m_conversionMethod) {
        case ConversionMethod::REVENUE: {
            const float revenue =
                core ? core->GetFloat(Bucket::REVENUE_SINCE_LAST_CV_UPDATE, 0.0f) : 0.0f;
            // A missing core also reads as 0 and leaves here, so core is not null at the reset
            // below.
            if (revenue <= 0.0f) return;
            // Eight fixed decimals keep tiny ad revenues readable and avoid exponent notation:
            // 0.25 is sent as 0.25000000.
            sdk.SendEvent(APPSFLYER_REVENUE_EVENT,
                          {{APPSFLYER_REVENUE_PARAM, fmt::format("{:.8f}", revenue)}});
            // Zeroed after the send so that the next event carries only newer revenue. The total
            // that drives the thresholds is left alone.
            core->SetFloat(Bucket::REVENUE_SINCE_LAST_CV_UPDATE, 0.0f);
            return;
        }
        case ConversionMethod::IMPRESSION:
            sdk.SendEvent(
                APPSFLYER_IMPRESSIONS_EVENT,
                {{APPSFLYER_IMPRESSIONS_PARAM,
                  std::to_string(core ? core->GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0) : 0)}});
            return;
        case ConversionMethod::SESSION:
            sdk.SendEvent(APPSFLYER_SESSIONS_EVENT,
                          {{APPSFLYER_SESSIONS_PARAM,
                            std::to_string(stats ? stats->GetNumberOfSessions() : 0)}});
            return;
        case ConversionMethod::SESSION_TIME:
            sdk.SendEvent(
                APPSFLYER_SESSIONS_TIME_EVENT,
                {{APPSFLYER_SESSIONS_TIME_PARAM,
                  std::to_string(stats ? stats->GetAccumulativeSessionTimeSeconds() : 0)}});
            return;
    }
}

}  // namespace ZBAttribution::Attribution
