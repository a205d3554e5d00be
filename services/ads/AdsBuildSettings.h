#pragma once

#include <string>

namespace ZBAds {

// The ad-unit ids and the mediated networks' keys, constants of the build (the build reads them
// from services/ads/AdsBuildSettings.json, or a release's own file). Never logged.
struct AdsBuildSettings {
    std::string interstitialAdUnit;
    std::string bannerAdUnit;
    std::string rewardedAdUnit;
    std::string appLovinSdkKey;
    std::string adMobAppId;
    std::string ironSourceAppKey;
    std::string tapjoySdkKey;
    std::string unityGameId;
    std::string vungleAppId;
    std::string adColonyAppId;
    // A JSON list of two zone ids.
    std::string adColonyZoneIds;
    std::string chartboostAppId;
    std::string chartboostAppSignature;
    std::string pangleAppId;
    std::string oguryAssetKey;
    std::string inMobiAccountId;
    std::string fyberAppId;
    std::string mintegralAppId;
    std::string mintegralAppKey;

    static const AdsBuildSettings& Get();
};

}  // namespace ZBAds
