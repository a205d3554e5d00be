#pragma once

#include "core/Analytics/AdImpressionSchema.h"
#include "core/Services/IPromotion.h"
#include "core/Services/IServer.h"
#include "core/WebResources/WebResourcesManager.h"
#include "core/json/JsonTable.h"
#include "server/Requests/XPromoServer.h"
#include "server/Requests/XPromoStruct.h"
#include "services/ads/MopubImpressionDataWrapper.h"
#include "services/promotion/DisplayDriverManager.h"
#include "services/promotion/XPromoAd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ZBGameSettings {
class XPromoSettings;
}

namespace ZBServer {
class Player;
}

namespace ZBXPromo::XPromoAds {

// The promotion bid manager: the maker's own full-screen ads for its other games, which
// bid impression by impression against the mediated interstitial and rewarded ads. It
// fetches the campaigns, keeps one chosen ad per type with its files in the web-resource
// cache and its display driver built, runs the bid race for the ad systems, and shows the
// ad through the driver, reporting the outcome through XPromoEvents.
//
// The chosen ad, its stage files and completions are named by the creative's document id.
// Drivers that leave (shown, failed, replaced) are kept until the next outermost call into
// the manager: a driver's own stage is on the stack when it reports its end.
//
// Main thread only.
class XPromoManager final : public ZBCore::Services::IXPromoManager,
                            public ZBServer::Requests::XPromoServer::IDelegate,
                            public ZBCore::WebResources::WebResourcesManager::IDelegate {
public:
    using AdType = XPromoAd::AdType;
    using AdPtr = std::shared_ptr<XPromoAd>;

    static constexpr const char* SDK_VERSION = "4.7.1";
    // A stage file larger than this is not shown.
    static constexpr std::uintmax_t MAX_STAGE_FILE_BYTES = 16u * 1024u * 1024u;

    // The files of the stages, as the core web-resource cache keeps them.
    class IStageCache {
    public:
        virtual ~IStageCache() = default;
        virtual void CacheResource(const std::string& url, const std::string& resourceId,
                                   ZBCore::WebResources::WebResourcesManager::IDelegate* del) = 0;
        virtual bool IsResourceCached(const std::string& url) = 0;
        virtual std::optional<std::string> GetCachedResource(const std::string& url) = 0;
        virtual bool IsDownloading(const std::string& url) = 0;
        virtual void DeleteFromDisk(const std::string& url) = 0;
    };

    // What the manager draws on; each empty member takes the device's own.
    struct Sources {
        std::function<double()> uniform;             // [0, 1), seeded
        std::function<std::int64_t()> epochSeconds;  // the epoch clock
        std::function<int()> memoryMegabytes;        // device memory
        // The cache of stage files; null: the core access's web-resource cache.
        IStageCache* cache = nullptr;
    };

    // The seed of the draws of managers made from now on, so that a stepped headless run
    // picks the same campaigns every time; none (the default): the device's entropy.
    static void SetDrawSeed(std::optional<std::uint64_t> seed);

    explicit XPromoManager(ZBCore::Services::IServer* server);
    XPromoManager(ZBCore::Services::IServer* server, Sources sources);
    ~XPromoManager() override;
    XPromoManager(const XPromoManager&) = delete;
    XPromoManager& operator=(const XPromoManager&) = delete;

    // ---- fetch and campaigns
    void RequestXPromoFromServer();
    void GetXPromoFromServerSuccess(ZBServer::ResponseObjectHandler& objHandler) override;
    void GetXPromoCacheFromServer(ZBServer::ResponseObjectHandler&) override {}
    void GetXPromoFromServerFail() override {}
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);
    void UpdateAdSettings();
    void CheckDeviceRequirements();
    void InitializeXPromoAds(std::shared_ptr<const ZBServer::Requests::XPromoStruct> xPromoStruct,
                             const std::vector<XPromoAd::CreativePtr>& creatives);
    void EarlyRovikImpressionEvent(const ZBAnalytics::Analytics::AdImpressionData& impression);
    void ImpressionTrackedEvent(const std::string& adUnitId,
                                const ZBAnalytics::Analytics::AdImpressionData& impression);
    // The mediation adapter's notices, handed to the two above.
    void OnEarlyImpression(const ZBAds::MopubImpressionDataWrapper& wrapper);
    void OnImpressionTracked(const std::string& adUnitId,
                             const Platform::Ads::ImpressionData& data);
    float GetCurrentLtv() const { return m_lifetimeLtv + m_ltvSinceBoot; }
    bool SimulationMode() const override;
    int GetImpressionsCount() const override;
    JsonTable GenerateHashTable() const;

    // ---- selection, caching and the bid race
    void SelectNextAds();
    void SelectNextAd(AdType adType);
    double GetRandomProbability(AdType adType);
    double GetTestingAdsProbabilitiesSum(AdType adType) const;
    bool AvailableOrderedAdExists(AdType adType) const;
    void CacheAd(const AdPtr& ad);
    bool IsAdCached(AdType adType) const;
    void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) override;
    void AdLoadFailed(const AdPtr& ad);
    void ClearPreviousAd(AdType adType);
    AdPtr GetSelectedAd(AdType adType) const;
    bool IsAdReady(AdType adType) const;
    bool IsInterstitialAdAvailable() override { return IsAdReady(AdType::INTERSTITIAL); }
    bool IsRewardAdAvailable() override { return IsAdReady(AdType::REWARD); }
    bool CanDisplayInterstitialAd(std::optional<ProviderBid> provider) override;
    bool CanDisplayRewardAd(std::optional<ProviderBid> provider) override;
    bool CanDisplayAd(AdType adType, float providerBid);
    bool IsNoFillAllowed(AdType adType) const;
    bool IsInterstitialNoFillAllowed() override { return IsNoFillAllowed(AdType::INTERSTITIAL); }
    bool IsRewardNoFillAllowed() override { return IsNoFillAllowed(AdType::REWARD); }
    void ForceAdSelection(const std::string& campaignID);

    // ---- showing
    void ShowInterstitialAd(const std::string& adUniqueId, bool providerNoFill,
                            std::function<void()> adShowCalledCallback) override;
    void ShowRewardAd(const std::string& adUniqueId, bool providerNoFill,
                      std::function<void()> adShowCalledCallback) override;
    void ShowFullScreenAd(AdType adType, const std::string& adUniqueId, bool providerNoFill,
                          std::function<void()> adShowCalledCallback);
    void AdDisplayFinished();
    void AdDisplayFailed();
    void AdDisplaySkipped();
    void AdDisplayClicked();
    std::optional<std::string> GetDisplayingInterstitialAdId() const override;
    std::optional<std::string> GetDisplayingRewardAdId() const override;

    // ---- for tests and the debug tool
    const std::vector<AdPtr>& Ads(AdType adType) const;
    UI::DisplayDriverManager* Displayer(AdType adType) const;
    const AdPtr& displayedAd() const { return m_displayedAd; }
    bool isDeviceSupported() const { return m_isDeviceSupported; }
    float lifetimeLtv() const { return m_lifetimeLtv; }

private:
    class CallGuard;
    static std::string TypeName(AdType adType);
    std::shared_ptr<const ZBGameSettings::XPromoSettings> Settings() const;
    class CoreStageCache;
    IStageCache* Cache() const;
    bool IsStageFileCached(const std::string& url) const;
    // Builds the drivers of chosen ads whose files are all cached now; asks again for a file
    // another ad's download was bringing when that download is over.
    void CheckChosenAds();
    void RetireDisplayer(AdType adType);
    void IncreaseImpressionsCount();
    void SendAdOpenedEvent(AdType adType);
    void SendXPromoEvent(const XPromoAd& ad, const std::string& adUniqueId, bool providerNoFill);
    void SendAdShowFailedEvent(AdType adType, const std::string& message, int errorCode);
    void SetBannersEnabled(bool enabled);
    // A creative whose show failed: out of this run's choices, its files off the disk.
    void DropFailedCreative(const AdPtr& ad);

    std::map<AdType, std::vector<AdPtr>> m_ads;
    std::map<AdType, AdPtr> m_selectedAds;
    std::map<AdType, std::unique_ptr<UI::DisplayDriverManager>> m_adDisplayers;
    std::map<AdType, std::string> m_displayingAdIDs;
    AdPtr m_displayedAd;
    // Creatives (by document id) that failed to show in this run; later answers leave them out.
    std::set<std::string> m_failedCreatives;
    bool m_isDeviceSupported = true;
    float m_lifetimeLtv = 0.0f;
    float m_ltvSinceBoot = 0.0f;
    std::unique_ptr<ZBServer::Requests::XPromoServer> m_server;

    ZBCore::Services::IServer* m_backend;
    Sources m_sources;
    std::unique_ptr<IStageCache> m_coreCache;
    // The driver of the ad on screen, and drivers kept until the next outermost call.
    std::unique_ptr<UI::DisplayDriverManager> m_showingDisplayer;
    std::vector<std::unique_ptr<UI::DisplayDriverManager>> m_retiredDisplayers;
    int m_callDepth = 0;
};

}  // namespace ZBXPromo::XPromoAds
