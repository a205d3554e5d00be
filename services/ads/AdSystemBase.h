#pragma once

namespace ZBAds {

// Base of the interstitial, rewarded and banner ad systems.
class AdSystemBase {
public:
    // True while any ad is showing.
    static inline bool s_isAdShowing = false;
};

}  // namespace ZBAds
