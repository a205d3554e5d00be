/*
 * Counts watched ads in the ads save bucket and sends a milestone event at each multiple of
 * REPORT_EVERY.
 */
#include "services/analytics/FirebaseAdsTracker.h"

#include "core/SaveData/Buckets/BucketAds.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/analytics/AnalyticsSdks.h"

#include <string>

namespace ZBAnalytics::Analytics {

void FirebaseAdsTracker::FirebaseAdWatchedEvent() {
    using Bucket = ZBCore::SaveData::BucketAds;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    // The saved count wins over s_count whenever the core is there; without it, counting goes on
    // in memory only.
    s_count = (core ? core->GetInt(Bucket::CUSTOM_FIREBASE_AD, 0) : s_count) + 1;
    if (s_count % REPORT_EVERY == 0)
        Platform::AnalyticsSdks::Mobile().LogEvent("ads_watched_" + std::to_string(s_count));
    if (core) core->SetInt(Bucket::CUSTOM_FIREBASE_AD, s_count);
}

}  // namespace ZBAnalytics::Analytics
