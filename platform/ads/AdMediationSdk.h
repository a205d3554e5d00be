#pragma once

#include "platform/engine/Event.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Ads {

// The impression-level revenue data the mediator reports for one ad.
struct ImpressionData {
    std::string appVersion;
    std::string adUnitId;
    std::string adUnitName;
    std::string adUnitFormat;
    std::string impressionId;
    std::string currency;
    std::optional<double> publisherRevenue;
    std::string adGroupId;
    std::string adGroupName;
    std::string adGroupType;
    std::optional<std::int32_t> adGroupPriority;
    std::string country;
    std::string precision;
    std::string networkName;
    std::string networkPlacementId;
    // The record as the mediator's JSON text; may be empty.
    std::string jsonRepresentation;

    friend bool operator==(const ImpressionData&, const ImpressionData&) = default;
};

enum class LogLevel { Debug, Info, None };

// One mediated network handed to the SDK at initialisation: either the SDK's predefined entry
// for the network, or one naming the network's adapter-configuration class.
struct MediatedNetwork {
    std::string network;
    bool predefined = true;
    std::string adapterConfigurationClass;
    // No table at all differs from an empty one for some adapters.
    std::optional<std::map<std::string, std::string>> configuration;
};

struct SdkConfiguration {
    std::string adUnitId;
    LogLevel logLevel = LogLevel::None;
    std::vector<MediatedNetwork> mediatedNetworks;
};

enum class AdPosition { TopCenter, BottomCenter };

struct MaxAdSize {
    int width = 320;
    int height = 50;
};

// The SDK's error code for a failure with no network connection.
inline constexpr std::int32_t NO_CONNECTION_ERROR = 2;

// An ad-mediation SDK: initialised once with its mediated networks, it loads and shows
// interstitial, rewarded and banner ads by ad-unit id and reports what happens through the
// events below, each heard by any number of listeners. Events arrive on the main thread, never
// inside the call that caused them.
class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    virtual void InitializeSdk(const SdkConfiguration& configuration) = 0;
    virtual void EnableLocationSupport(bool enabled) = 0;
    virtual void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;
    virtual void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;
    virtual void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) = 0;
    virtual void RequestInterstitialAd(const std::string& adUnit, const std::string& keywords,
                                       const std::string& userDataKeywords) = 0;
    virtual void RequestRewardedVideo(const std::string& adUnit,
                                      const std::vector<std::string>& mediationSettings,
                                      const std::string& keywords,
                                      const std::string& userDataKeywords, double latitude,
                                      double longitude, const std::string& customerId) = 0;
    virtual void RequestBanner(const std::string& adUnit, AdPosition position, MaxAdSize maxSize,
                               const std::string& keywords,
                               const std::string& userDataKeywords) = 0;
    virtual void DestroyBanner(const std::string& adUnit) = 0;
    virtual void ShowInterstitialAd(const std::string& adUnit) = 0;
    virtual void ShowRewardedVideo(const std::string& adUnit, const std::string& customData) = 0;
    virtual void GrantConsent() = 0;
    virtual void RevokeConsent() = 0;
    // Delivers what is due (the frame start calls it); a real SDK posts to the main thread.
    virtual void Poll() {}

    // ---- events (ad unit first)
    Engine::Event<const std::string&> OnSdkInitializedEvent;
    Engine::Event<const std::string&, const ImpressionData&> OnImpressionTrackedEvent;

    Engine::Event<const std::string&> OnInterstitialLoadedEvent;
    Engine::Event<const std::string&, const std::string&> OnInterstitialFailedEvent;
    Engine::Event<const std::string&> OnInterstitialShownEvent;
    Engine::Event<const std::string&> OnInterstitialClickedEvent;
    Engine::Event<const std::string&> OnInterstitialDismissedEvent;
    Engine::Event<const std::string&> OnInterstitialExpiredEvent;
    // The just-loaded interstitial's impression data.
    Engine::Event<const ImpressionData&> OnInterstitialLoadedWithDataEvent;

    Engine::Event<const std::string&> OnRewardedVideoLoadedEvent;
    Engine::Event<const std::string&, const std::string&> OnRewardedVideoFailedEvent;
    Engine::Event<const std::string&> OnRewardedVideoShownEvent;
    Engine::Event<const std::string&> OnRewardedVideoClickedEvent;
    // (ad unit, error code, error text); NO_CONNECTION_ERROR when offline.
    Engine::Event<const std::string&, std::int32_t, const std::string&>
        OnRewardedVideoFailedToPlayEvent;
    Engine::Event<const std::string&, const std::string&, float> OnRewardedVideoReceivedRewardEvent;
    Engine::Event<const std::string&> OnRewardedVideoClosedEvent;
    Engine::Event<const ImpressionData&> OnRewardedVideoLoadedWithDataEvent;

    Engine::Event<const std::string&, float> OnBannerLoadedEvent;
    Engine::Event<const std::string&, const std::string&> OnBannerFailedEvent;
    Engine::Event<const std::string&> OnBannerClickedEvent;
    Engine::Event<const std::string&> OnBannerExpandedEvent;
    Engine::Event<const std::string&> OnBannerCollapsedEvent;

    // The SDK the program talks to; a scripted one with the default script until one is set.
    static AdMediationSdk& Current();
    // Replaces the current SDK (start-up with a script, tests); null goes back to the default.
    static void SetCurrent(std::shared_ptr<AdMediationSdk> sdk);
    static std::shared_ptr<AdMediationSdk> CurrentShared();
};

}  // namespace Platform::Ads
