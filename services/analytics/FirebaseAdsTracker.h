#pragma once

namespace ZBAnalytics::Analytics {

// Counts the mediated ads the player watched to the end, across launches (the core save data's
// "custom_firebase_ad"), and reports every fifth to the mobile analytics SDK as
// "ads_watched_<count>". The interstitial system calls it when a mediated interstitial closes
// after showing, the rewarded system when a mediated video grants its reward; promotions never do.
class FirebaseAdsTracker {
public:
    static constexpr int REPORT_EVERY = 5;

    static void FirebaseAdWatchedEvent();
    // The count as last stored.
    static int count() { return s_count; }

private:
    static inline int s_count = 0;
};

}  // namespace ZBAnalytics::Analytics
