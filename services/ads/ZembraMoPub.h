#pragma once

#include "platform/ads/AdMediationSdk.h"

#include <vector>

namespace ZBAds {

// The mediated networks handed to the SDK at initialisation, 17 in the order the SDK tries
// them, each with its configuration keys; every value is a build setting (AdsBuildSettings).
class ZembraMoPub {
public:
    static std::vector<Platform::Ads::MediatedNetwork> GetMediatedNetworks();
};

}  // namespace ZBAds
