#pragma once

namespace ZBAnalytics {

// Counts the mediated ads a player watched to their end, for the ad-watch milestones. The ad
// systems report each one; promotions are not counted.
class FirebaseAdsTracker {
public:
    // One mediated interstitial closed or rewarded ad rewarded.
    static void FirebaseAdWatchedEvent() {}
};

}  // namespace ZBAnalytics
