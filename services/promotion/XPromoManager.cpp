/*
 * Fetches promotion campaigns, chooses one ad per type, brings in its files and shows it on
 * request. A fetch fills m_ads; SelectNextAd puts one ad per type into m_selectedAds; CacheAd and
 * CheckChosenAds get its files and then add a driver to m_adDisplayers. ShowFullScreenAd moves
 * that driver to m_showingDisplayer, and its end, finished or failed, clears the choice and
 * selects again. Cache completions and driver callbacks can re-enter the manager in the middle of
 * a call, so drivers are retired instead of destroyed and loops check the selection again after
 * such calls.
 */
#include "services/promotion/XPromoManager.h"

#include "core/Analytics/XPromoAdSchema.h"
#include "core/Events/XPromoEvents.h"
#include "core/SaveData/Buckets/BucketXPromo.h"
#include "core/Utils/TimeUtils.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/video/VideoPlayer.h"
#include "server/Requests/XPromoCreativeExtensions.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "services/ads/MopubEvents.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "settings/SettingsSections.h"

#include <fmt/format.h>
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace ZBXPromo::XPromoAds {

namespace {

using Bucket = ZBCore::SaveData::BucketXPromo;
using Events::XPromoEvents;
using ZBCore::Events::SubscriberId;
using ZBServer::Requests::XPromoCampaign;
using ZBServer::Requests::XPromoCampaignExtensions;
using ZBServer::Requests::XPromoCreative;
using ZBServer::Requests::XPromoStruct;

constexpr const char* LOG = "XPromo";
constexpr const char* DISPLAY_FAILED_MESSAGE = "No message";
// Loops over the types follow this order, so it also decides which type selects, and asks for its
// files, first.
constexpr XPromoAd::AdType AD_TYPES[] = {XPromoAd::AdType::INTERSTITIAL, XPromoAd::AdType::REWARD,
                                         XPromoAd::AdType::BANNER, XPromoAd::AdType::BIG_BANNER};

// A stage file's address from the backend, put after the content host: a plain relative
// path, so it can neither leave the host nor name another one.
bool IsRelativeStagePath(const std::string& url) {
    // CacheAd passes a null stage as an empty address, so that is refused here too.
    if (url.empty() || url.front() == '/') return false;
    for (unsigned char c : url) {
        // Some address parsers read a backslash as a slash, so it is refused along with control
        // characters.
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    // A colon could end a scheme name, so it is refused at any place, in "http:x" as in "a/b:c".
    if (url.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    // `start` may equal the size, which gives a trailing slash its last, empty segment. Whole
    // segments are compared: "a/../b" fails at its second one, while "a/..b" passes.
    while (start <= url.size()) {
        const std::size_t end = std::min(url.find('/', start), url.size());
        const std::string_view segment(url.data() + start, end - start);
        if (segment == ".." || segment == ".") return false;
        start = end + 1;
    }
    // An encoded dot-dot is a dot-dot to the host.
    std::string lower(url);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Covers the fully and the half encoded spellings; lowering first makes %2E match as well.
    // This looks at the whole text, not at segments, so "a%2e.b" is refused too.
    return lower.find("%2e%2e") == std::string::npos && lower.find(".%2e") == std::string::npos &&
           lower.find("%2e.") == std::string::npos;
}

}  // namespace

// Marks a call into the manager. The outermost one first drops the drivers retired by
// earlier calls: a driver retired now may have its stage on the stack (a stage's own end
// reaches the manager through the stage machine), but by the next outermost call that stage
// has returned.
class XPromoManager::CallGuard {
public:
    explicit CallGuard(XPromoManager& manager) : m_manager(manager) {
        if (m_manager.m_callDepth++ == 0) {
            // Moved to a local that dies at the end of this block, when the depth is already 1: a
            // driver whose destructor calls the manager finds the list empty and starts no second
            // round.
            auto retired = std::move(m_manager.m_retiredDisplayers);
            m_manager.m_retiredDisplayers.clear();
        }
    }
    ~CallGuard() { --m_manager.m_callDepth; }

private:
    XPromoManager& m_manager;
};

// The core access's cache, looked up at each call (the facade may change under the manager).
class XPromoManager::CoreStageCache final : public IStageCache {
public:
    void CacheResource(const std::string& url, const std::string& resourceId,
                       ZBCore::WebResources::WebResourcesManager::IDelegate* del) override {
        // Without a core or its resource manager the request is dropped and `del` hears nothing.
        if (auto* cache = Get()) cache->CacheResource(url, resourceId, del);
    }
    bool IsResourceCached(const std::string& url) override {
        auto* cache = Get();
        return cache && cache->IsResourceCached(url);
    }
    std::optional<std::string> GetCachedResource(const std::string& url) override {
        auto* cache = Get();
        return cache ? cache->GetCachedResource(url) : std::nullopt;
    }
    bool IsDownloading(const std::string& url) override {
        auto* cache = Get();
        if (!cache) return false;
        const auto& downloading = cache->downloadingResources();
        // The download list holds full addresses, so the relative path is joined to the content
        // host's base before the search.
        const std::string address = cache->contentDeliveryBaseAddress() + url;
        return std::find(downloading.begin(), downloading.end(), address) != downloading.end();
    }
    void DeleteFromDisk(const std::string& url) override {
        if (auto* cache = Get()) cache->DeleteFromDisk(url);
    }

private:
    static ZBCore::WebResources::WebResourcesManager* Get() {
        auto* core = ZBCore::Ziroduzi::Core();
        return core ? core->webResourcesManager() : nullptr;
    }
};

namespace {

// The seed is read when a manager is constructed without its own `uniform`, so SetDrawSeed has no
// effect on managers that already exist.
std::optional<std::uint64_t>& DrawSeed() {
    static std::optional<std::uint64_t> s_seed;
    return s_seed;
}

}  // namespace

void XPromoManager::SetDrawSeed(std::optional<std::uint64_t> seed) {
    DrawSeed() = seed;
}

XPromoManager::XPromoManager(ZBCore::Services::IServer* server)
    : XPromoManager(server, Sources()) {}

XPromoManager::XPromoManager(ZBCore::Services::IServer* server, Sources sources)
    : m_backend(server), m_sources(std::move(sources)) {
    m_coreCache = std::make_unique<CoreStageCache>();
    if (!m_sources.uniform) {
        // Shared, because std::function copies its target: copies of the source must go on drawing
        // from one sequence. Draws lie in [0, 1).
        auto engine =
            std::make_shared<std::mt19937_64>(DrawSeed().value_or(std::random_device{}()));
        m_sources.uniform = [engine] {
            return std::uniform_real_distribution<double>(0.0, 1.0)(*engine);
        };
    }
    if (!m_sources.epochSeconds)
        m_sources.epochSeconds = [] { return ZBCore::Utils::TimeUtils::GetEpochTimeSeconds(); };
    if (!m_sources.memoryMegabytes)
        m_sources.memoryMegabytes = [] { return Platform::Device::SystemMemorySize(); };

    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        this, &XPromoManager::UpdateAdSettings);
    ZBAds::MopubEvents::EarlyImpression.Subscribe(this, &XPromoManager::OnEarlyImpression);
    ZBAds::MopubEvents::ImpressionTracked.Subscribe(this, &XPromoManager::OnImpressionTracked);
    // Without an answer this just makes an empty list for each type.
    InitializeXPromoAds(nullptr, {});
    m_server = std::make_unique<ZBServer::Requests::XPromoServer>(this);
    // With a known player the fetch starts at once; otherwise the NewPlayer event starts it.
    if (m_backend && !m_backend->GetAuthPlayerId().empty()) {
        RequestXPromoFromServer();
    } else {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &XPromoManager::HandleNewPlayer);
    }
}

XPromoManager::~XPromoManager() {
    ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
        this, &XPromoManager::UpdateAdSettings);
    ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &XPromoManager::HandleNewPlayer);
    ZBAds::MopubEvents::EarlyImpression.Unsubscribe(this, &XPromoManager::OnEarlyImpression);
    ZBAds::MopubEvents::ImpressionTracked.Unsubscribe(this, &XPromoManager::OnImpressionTracked);
    // The request object was given `this` as its listener, so it goes before the other members do.
    m_server.reset();
}

// ---- fetch and campaigns

void XPromoManager::RequestXPromoFromServer() {
    m_server->GetXPromo(SDK_VERSION);
}

void XPromoManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    RequestXPromoFromServer();
}

void XPromoManager::GetXPromoFromServerSuccess(ZBServer::ResponseObjectHandler& objHandler) {
    CallGuard guard(*this);
    std::vector<XPromoAd::CreativePtr> creatives;
    for (int i = 0; i < objHandler.GetNumHits(); ++i) {
        // A hit that does not convert is left out; the rest of the answer still counts.
        if (auto creative = objHandler.GetHitFromIndex<XPromoCreative>(i))
            creatives.push_back(std::move(creative));
    }
    std::shared_ptr<const XPromoStruct> xPromoStruct = objHandler.GetHelperObject<XPromoStruct>();
    // Comes before the selection, which does nothing on a device marked as unsupported.
    CheckDeviceRequirements();
    InitializeXPromoAds(std::move(xPromoStruct), creatives);
    // A type that already has a chosen ad keeps it, although the lists were just rebuilt; the new
    // ads get their turn when that one leaves.
    SelectNextAds();
}

void XPromoManager::InitializeXPromoAds(std::shared_ptr<const XPromoStruct> xPromoStruct,
                                        const std::vector<XPromoAd::CreativePtr>& creatives) {
    // Emptied before the null test, so a missing answer also leaves nothing to choose from.
    for (AdType type : AD_TYPES)
        m_ads[type].clear();
    if (!xPromoStruct) return;
    m_lifetimeLtv = xPromoStruct->currentLtv;

    std::map<std::string, XPromoAd::CreativePtr> byId;
    for (const auto& creative : creatives) {
        if (!creative) continue;
        const std::string id = creative->objectID.value_or("");
        if (!byId.emplace(id, creative).second)
            Platform::Log::Warning(LOG, "two creatives with the id {}: the first is kept", id);
    }

    // Groups by campaign id, in the order the ids first come; campaigns keep their order.
    std::vector<std::pair<std::string, std::vector<XPromoAd::CampaignPtr>>> groups;
    auto add = [&](const auto& list) {
        if (!list) return;
        for (const auto& campaign : *list) {
            if (!campaign) continue;
            const std::string id = campaign->campaignID.value_or("");
            auto found = std::find_if(groups.begin(), groups.end(),
                                      [&id](const auto& group) { return group.first == id; });
            if (found == groups.end()) {
                groups.emplace_back(id, std::vector<XPromoAd::CampaignPtr>());
                found = std::prev(groups.end());
            }
            // Shares ownership of the answer the campaign lives in.
            found->second.emplace_back(xPromoStruct, campaign.get());
        }
    };
    // Ordered campaigns go in first, so an id found in both lists takes its place and its first
    // campaign from them. Ordered ids A, B, A and weighted ids C, A give the groups A with three
    // campaigns, then B and C with one each.
    add(xPromoStruct->orderedCampaigns);
    add(xPromoStruct->weightedCampaigns);

    for (auto& [id, campaigns] : groups) {
        // The group's first campaign names the creative for all of it. A group whose creative is
        // missing from the answer, or has failed to show in this run, gives no ad.
        const auto creative = byId.find(campaigns.front()->creativeID.value_or(""));
        if (creative == byId.end() || m_failedCreatives.contains(creative->first)) continue;
        auto ad = std::make_shared<XPromoAd>(creative->second, std::move(campaigns),
                                             m_sources.epochSeconds);
        m_ads[ad->GetAdType()].push_back(std::move(ad));
    }
}

std::shared_ptr<const ZBGameSettings::XPromoSettings> XPromoManager::Settings() const {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    if (!access) return nullptr;
    auto document = access->GetGameSettings();
    if (!document || !document->xPromoSettings) return nullptr;
    // Keeps the document alive while the section is read.
    return {document, document->xPromoSettings.get()};
}

void XPromoManager::UpdateAdSettings() {
    CallGuard guard(*this);
    // Without settings the last rest time stays in force.
    if (const auto settings = Settings())
        XPromoAd::s_campaignIndexResetTime = settings->testingAdsResetTime;
    CheckDeviceRequirements();
    SelectNextAds();
}

void XPromoManager::CheckDeviceRequirements() {
    const auto settings = Settings();
    // Without settings each device counts as supported, until UpdateAdSettings checks again. The
    // limit is inclusive: if 2048 is asked for, 2048 passes and 2047 does not.
    m_isDeviceSupported = !settings || m_sources.memoryMegabytes() >= settings->systemMemorySize;
}

bool XPromoManager::SimulationMode() const {
    const auto settings = Settings();
    return settings && settings->simulationMode;
}

int XPromoManager::GetImpressionsCount() const {
    auto* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetInt(Bucket::IMPRESSIONS_COUNT, 0) : 0;
}

void XPromoManager::EarlyRovikImpressionEvent(
    const ZBAnalytics::Analytics::AdImpressionData& impression) {
    // An impression without a revenue value adds nothing.
    m_ltvSinceBoot += static_cast<float>(impression.publisherRevenue.value_or(0.0));
}

void XPromoManager::ImpressionTrackedEvent(
    const std::string&, const ZBAnalytics::Analytics::AdImpressionData& impression) {
    // Full-screen ads count through their early impression.
    if (impression.adUnitFormat != "Banner") return;
    m_ltvSinceBoot += static_cast<float>(impression.publisherRevenue.value_or(0.0));
}

void XPromoManager::OnEarlyImpression(const ZBAds::MopubImpressionDataWrapper& wrapper) {
    // Carries just the format and the revenue, the two fields the counters read; the others keep
    // their defaults.
    ZBAnalytics::Analytics::AdImpressionData impression;
    impression.adUnitFormat = wrapper.GetMopubData().adUnitFormat;
    impression.publisherRevenue = wrapper.GetMopubData().publisherRevenue;
    EarlyRovikImpressionEvent(impression);
}

void XPromoManager::OnImpressionTracked(const std::string& adUnitId,
                                        const Platform::Ads::ImpressionData& data) {
    ZBAnalytics::Analytics::AdImpressionData impression;
    impression.adUnitFormat = data.adUnitFormat;
    impression.publisherRevenue = data.publisherRevenue;
    ImpressionTrackedEvent(adUnitId, impression);
}

std::string XPromoManager::TypeName(AdType adType) {
    switch (adType) {
        case AdType::INTERSTITIAL:
            return "INTERSTITIAL";
        case AdType::REWARD:
            return "REWARD";
        case AdType::BANNER:
            return "BANNER";
        case AdType::BIG_BANNER:
            return "BIG_BANNER";
    }
    // Reached only with a value outside the listed cases.
    return "BANNER";
}

JsonTable XPromoManager::GenerateHashTable() const {
    JsonTable report;
    JsonTable priority;
    for (AdType type : AD_TYPES) {
        const auto& ads = Ads(type);
        JsonTable list;
        for (std::size_t i = 0; i < ads.size(); ++i) {
            // The index keeps the keys apart when two creatives share a name, and shows the list's
            // present order.
            list.Set(fmt::format("{}. {}", i, ads[i]->Creative().name.value_or("")),
                     ads[i]->GenerateHashTable());
        }
        priority.Set(fmt::format("{} ({})", TypeName(type), ads.size()), std::move(list));
    }
    report.Set("ads priority list", std::move(priority));
    JsonTable selected;
    for (AdType type : AD_TYPES) {
        if (auto ad = GetSelectedAd(type)) {
            selected.Set(TypeName(type) + " - " + ad->Creative().name.value_or(""),
                         ad->GenerateHashTable());
        } else {
            selected.Set(TypeName(type), "none");
        }
    }
    report.Set("selected ads", std::move(selected));
    JsonTable ltv;
    ltv.Set("lifetime", m_lifetimeLtv);
    ltv.Set("since boost", m_ltvSinceBoot);
    ltv.Set("total", GetCurrentLtv());
    report.Set("ltv", std::move(ltv));
    JsonTable plays;
    plays.Set("play Count", static_cast<std::int32_t>(GetImpressionsCount()));
    report.Set("playCount", std::move(plays));
    return report;
}

// ---- selection, caching and the bid race

void XPromoManager::SelectNextAds() {
    for (AdType type : AD_TYPES)
        SelectNextAd(type);
}

void XPromoManager::SelectNextAd(AdType adType) {
    CallGuard guard(*this);
    // Each type has at most one chosen ad. To replace it, a caller must clear it first, or this
    // call does nothing.
    if (!m_isDeviceSupported || m_selectedAds.contains(adType)) return;
    const double p = GetRandomProbability(adType);
    auto& ads = m_ads[adType];
    // Stable: ads with one bid keep the answer's order.
    std::stable_sort(ads.begin(), ads.end(), [](const AdPtr& a, const AdPtr& b) {
        return XPromoAd::BidComparer(a.get(), b.get()) > 0;
    });
    double accumulated = 0.0;
    AdPtr taken;
    for (const auto& ad : ads) {
        // Such an ad has run past its last campaign and has nothing to show.
        if (!ad->Campaign()) continue;
        const auto type = ad->GetCampaignType();
        if (type == XPromoCampaignExtensions::ORDERED) {
            taken = ad;
            break;
        }
        if (ad->IsTestingAd()) {
            // Testing ads split the range by weight. With weights 0.2 and 0.3, no ordered ad and a
            // draw of 0.6, p is 0.6 * 0.5 = 0.3: not below 0.2, but below 0.5, so the second is
            // taken. With an ordered ad sorted behind them p stays 0.6, both are passed and the
            // ordered one is taken.
            accumulated += ad->GetProbability();
            if (p < accumulated) {
                taken = ad;
                break;
            }
        }
    }
    if (!taken) return;
    // Recorded before CacheAd, which gives up as soon as the ad is no longer the chosen one.
    m_selectedAds[adType] = taken;
    CacheAd(taken);
}

double XPromoManager::GetRandomProbability(AdType adType) {
    const double r = m_sources.uniform();
    const double sum = GetTestingAdsProbabilitiesSum(adType);
    // Scaling makes p fall within the testing weights, either because they exceed 1 together or
    // because no ordered ad could take the remainder. Otherwise the plain draw leaves 1 - sum to
    // the ordered ads: a sum of 0.3 leaves them 0.7. If all testing ads rest, the sum and p are 0,
    // and since p must be below the running total, none is taken.
    if (sum > 1.0 || !AvailableOrderedAdExists(adType)) return r * sum;
    return r;
}

double XPromoManager::GetTestingAdsProbabilitiesSum(AdType adType) const {
    double sum = 0.0;
    for (const auto& ad : Ads(adType)) {
        // A resting campaign has weight 0, so it takes no share of the draw.
        if (ad->Campaign() && ad->IsTestingAd()) sum += ad->GetProbability();
    }
    return sum;
}

bool XPromoManager::AvailableOrderedAdExists(AdType adType) const {
    const auto& ads = Ads(adType);
    return std::any_of(ads.begin(), ads.end(), [](const AdPtr& ad) {
        return ad->Campaign() && ad->GetCampaignType() == XPromoCampaignExtensions::ORDERED;
    });
}

XPromoManager::IStageCache* XPromoManager::Cache() const {
    // The constructor makes m_coreCache in each case, so callers need no null test.
    return m_sources.cache ? m_sources.cache : m_coreCache.get();
}

bool XPromoManager::IsStageFileCached(const std::string& url) const {
    return Cache()->IsResourceCached(url);
}

void XPromoManager::CacheAd(const AdPtr& ad) {
    CallGuard guard(*this);
    if (!ad || !ad->Creative().stages) return;
    const AdType type = ad->GetAdType();
    for (const auto& stage : *ad->Creative().stages) {
        // All addresses are checked before the first request, so a bad one costs no download. A
        // null stage fails here too, which lets the loops that follow use a stage's address
        // without a test.
        if (!IsRelativeStagePath(stage ? stage->url.value_or("") : std::string())) {
            Platform::Log::Warning(LOG, "creative {}: a stage address that is not a relative path",
                                   ad->DocumentId());
            AdLoadFailed(ad);
            return;
        }
    }
    auto* cache = Cache();
    for (const auto& stage : *ad->Creative().stages) {
        if (stage && ZBServer::Requests::XPromoCreativeExtensions::GetAssetType(*stage) ==
                         ZBServer::Requests::XPromoCreativeExtensions::MP4)
            Platform::VideoPlayer::ExpectMp4();
    }
    for (const auto& stage : *ad->Creative().stages) {
        // A completion may have dropped the ad meanwhile.
        const auto chosen = m_selectedAds.find(type);
        if (chosen == m_selectedAds.end() || chosen->second != ad) return;
        const std::string url = stage->url.value_or("");
        // Another chosen ad is bringing this file: its completion tells this ad too.
        if (cache->IsDownloading(url)) continue;
        // The document id goes along as the resource id; GetWebResourceCacheFinished finds the ad
        // again by it.
        cache->CacheResource(url, ad->DocumentId(), this);
    }
    // If the files were all there already, this makes the driver now instead of waiting for a
    // completion.
    CheckChosenAds();
}

bool XPromoManager::IsAdCached(AdType adType) const {
    const auto ad = GetSelectedAd(adType);
    // No stage list means not cached, so such an ad does not become ready.
    if (!ad || !ad->Creative().stages) return false;
    for (const auto& stage : *ad->Creative().stages) {
        if (!stage || !IsStageFileCached(stage->url.value_or(""))) return false;
    }
    return true;
}

void XPromoManager::GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) {
    CallGuard guard(*this);
    if (!succeeded) {
        for (AdType type : AD_TYPES) {
            const auto ad = GetSelectedAd(type);
            // The failure belongs to the ad that asked for the file. Another chosen ad that waited
            // for the same file is not dropped; CheckChosenAds lets it ask for itself.
            if (ad && ad->DocumentId() == resourceId) {
                AdLoadFailed(ad);
                break;
            }
        }
    }
    CheckChosenAds();
}

void XPromoManager::CheckChosenAds() {
    CallGuard guard(*this);
    auto* cache = Cache();
    // A copy, because a failure or a completion inside the loop changes m_selectedAds. Each pair
    // is compared with the current choice before use, and a type that has its driver needs nothing
    // more.
    std::vector<std::pair<AdType, AdPtr>> chosen(m_selectedAds.begin(), m_selectedAds.end());
    for (const auto& [type, ad] : chosen) {
        const auto now = m_selectedAds.find(type);
        if (now == m_selectedAds.end() || now->second != ad || m_adDisplayers.contains(type))
            continue;
        if (!ad->Creative().stages) continue;
        if (IsAdCached(type)) {
            bool tooLarge = false;
            for (const auto& stage : *ad->Creative().stages) {
                const std::string url = stage->url.value_or("");
                const auto path = cache->GetCachedResource(url);
                std::error_code error;
                // On an error file_size returns the largest possible value, so without the error
                // test an unreadable size would count as too large. A file of exactly the limit
                // passes.
                if (path && std::filesystem::file_size(*path, error) > MAX_STAGE_FILE_BYTES &&
                    !error) {
                    // The loop goes on after a deletion, so each oversized file of the ad leaves
                    // the disk before the ad is dropped.
                    cache->DeleteFromDisk(url);
                    tooLarge = true;
                }
            }
            if (tooLarge) {
                Platform::Log::Warning(LOG, "creative {}: a stage file over {} bytes",
                                       ad->DocumentId(), MAX_STAGE_FILE_BYTES);
                AdLoadFailed(ad);
                continue;
            }
            auto driver = std::make_unique<UI::DisplayDriverManager>();
            auto* raw = driver.get();
            // Stored before it is initialized: the failure callback leads to AdLoadFailed, which
            // looks for the driver in this map to retire it. `raw` stays valid then, as the guard
            // above keeps retired drivers until a later outermost call.
            m_adDisplayers[type] = std::move(driver);
            raw->InitializeCrossPromo(ad, [this](const AdPtr& failed) { AdLoadFailed(failed); });
            continue;
        }
        // A file this ad waited for while another ad brought it, and that download is over
        // without it: ask for it itself.
        for (const auto& stage : *ad->Creative().stages) {
            const std::string url = stage->url.value_or("");
            if (IsStageFileCached(url) || cache->IsDownloading(url)) continue;
            const auto again = m_selectedAds.find(type);
            if (again == m_selectedAds.end() || again->second != ad) break;
            cache->CacheResource(url, ad->DocumentId(), this);
        }
    }
}

void XPromoManager::RetireDisplayer(AdType adType) {
    const auto found = m_adDisplayers.find(adType);
    if (found == m_adDisplayers.end()) return;
    // The type stops being ready at once, while the driver object lives on in the retired list.
    m_retiredDisplayers.push_back(std::move(found->second));
    m_adDisplayers.erase(found);
}

void XPromoManager::AdLoadFailed(const AdPtr& ad) {
    CallGuard guard(*this);
    if (!ad) return;
    const AdType type = ad->GetAdType();
    auto& ads = m_ads[type];
    // Out of the list until a fetch rebuilds it, so the selection below cannot take it again.
    // Unlike DropFailedCreative, this does not bar the creative for the run.
    ads.erase(std::remove(ads.begin(), ads.end(), ad), ads.end());
    // A late failure of an ad that was already replaced must not disturb the present choice.
    if (GetSelectedAd(type) != ad) return;
    // The order counts: SelectNextAd does nothing while an ad is chosen, and CheckChosenAds skips
    // a type that has a driver, so both the old driver and the old choice must go before the new
    // ad comes in.
    RetireDisplayer(type);
    ClearPreviousAd(type);
    SelectNextAd(type);
}

void XPromoManager::ClearPreviousAd(AdType adType) {
    // Only the type's own ad leaves the screen: another type's end must not hide it.
    if (m_displayedAd && m_displayedAd->GetAdType() == adType) m_displayedAd = nullptr;
    m_displayingAdIDs.erase(adType);
    const auto chosen = m_selectedAds.find(adType);
    if (chosen == m_selectedAds.end()) return;
    // Keeps the ad alive past the erase. Its rotation then steps on, so the next selection sees it
    // with its next campaign, or with none.
    const AdPtr ad = chosen->second;
    m_selectedAds.erase(chosen);
    ad->CampaignDisplayed();
}

XPromoManager::AdPtr XPromoManager::GetSelectedAd(AdType adType) const {
    const auto found = m_selectedAds.find(adType);
    return found != m_selectedAds.end() ? found->second : nullptr;
}

bool XPromoManager::IsAdReady(AdType adType) const {
    // The files are checked again beside the driver, since one may have left the cache after the
    // driver was made.
    return m_adDisplayers.contains(adType) && IsAdCached(adType) && m_isDeviceSupported;
}

bool XPromoManager::CanDisplayInterstitialAd(std::optional<ProviderBid> provider) {
    // No rival bid, no race: true here does not say that an ad is loaded, which ShowFullScreenAd
    // tests for itself.
    if (!provider) return true;
    return CanDisplayAd(AdType::INTERSTITIAL,
                        static_cast<float>(provider->pendingRevenue.value_or(0.0)));
}

bool XPromoManager::CanDisplayRewardAd(std::optional<ProviderBid> provider) {
    if (!provider) return true;
    return CanDisplayAd(AdType::REWARD, static_cast<float>(provider->pendingRevenue.value_or(0.0)));
}

bool XPromoManager::CanDisplayAd(AdType adType, float providerBid) {
    const auto ad = GetSelectedAd(adType);
    if (!ad) return false;
    // With testing ads alone, their weights also decide how often a promotion may show: a sum of
    // 0.3 refuses a draw of 0.5, and a sum of 1 lets each draw through. A new number is drawn per
    // call, so two calls in a row can differ.
    if (ad->IsTestingAd() && !AvailableOrderedAdExists(adType)) {
        const double sum = GetTestingAdsProbabilitiesSum(adType);
        if (m_sources.uniform() > sum) return false;
    }
    const auto* campaign = ad->Campaign();
    if (!campaign) return false;
    // A tie goes to the promotion: a bid of 2.0 stands against a provider's 2.0. The player's
    // value must also have reached the campaign's minimum.
    return campaign->bid >= providerBid && GetCurrentLtv() >= campaign->minLtv;
}

bool XPromoManager::IsNoFillAllowed(AdType adType) const {
    const auto settings = Settings();
    // Without settings no-fill shows are refused, as they are for the banner types below.
    if (!settings) return false;
    if (adType == AdType::REWARD) return settings->rewardNoFillAllowed;
    if (adType == AdType::INTERSTITIAL) return settings->interstitialNoFillAllowed;
    return false;
}

void XPromoManager::ForceAdSelection(const std::string& campaignID) {
    CallGuard guard(*this);
    for (AdType type : AD_TYPES) {
        for (const auto& ad : Ads(type)) {
            const auto* campaign = ad->Campaign();
            // Looks at each ad's current campaign; an id further along the rotation is not found.
            if (!campaign || campaign->campaignID.value_or("") != campaignID) continue;
            if (GetSelectedAd(type) == ad) return;
            // A copy, since `ad` refers into the list and CacheAd may remove the ad from it on
            // failure.
            const AdPtr forced = ad;
            ClearPreviousAd(type);
            RetireDisplayer(type);
            m_selectedAds[type] = forced;
            CacheAd(forced);
            return;
        }
    }
}

const std::vector<XPromoManager::AdPtr>& XPromoManager::Ads(AdType adType) const {
    // Gives a type without an entry something lasting to refer to, so a const call adds nothing to
    // the map.
    static const std::vector<AdPtr> s_none;
    const auto found = m_ads.find(adType);
    return found != m_ads.end() ? found->second : s_none;
}

UI::DisplayDriverManager* XPromoManager::Displayer(AdType adType) const {
    const auto found = m_adDisplayers.find(adType);
    return found != m_adDisplayers.end() ? found->second.get() : nullptr;
}

// ---- showing

void XPromoManager::ShowInterstitialAd(const std::string& adUniqueId, bool providerNoFill,
                                       std::function<void()> adShowCalledCallback) {
    ShowFullScreenAd(AdType::INTERSTITIAL, adUniqueId, providerNoFill,
                     std::move(adShowCalledCallback));
}

void XPromoManager::ShowRewardAd(const std::string& adUniqueId, bool providerNoFill,
                                 std::function<void()> adShowCalledCallback) {
    ShowFullScreenAd(AdType::REWARD, adUniqueId, providerNoFill, std::move(adShowCalledCallback));
}

void XPromoManager::ShowFullScreenAd(AdType adType, const std::string& adUniqueId,
                                     bool providerNoFill,
                                     std::function<void()> adShowCalledCallback) {
    CallGuard guard(*this);
    if (providerNoFill && !IsNoFillAllowed(adType)) {
        // Reward listeners can tell failures apart by the code: 2 here, 1 when no ad is loaded, 0
        // when the display itself fails. Interstitial listeners get just the message.
        SendAdShowFailedEvent(adType, TypeName(adType) + " no fill ads are not allowed.", 2);
        return;
    }
    if (!IsAdReady(adType)) {
        SendAdShowFailedEvent(
            adType, "No " + TypeName(adType) + " ad is loaded. This shouldn't happen.", 1);
        return;
    }
    if (m_showingDisplayer) m_retiredDisplayers.push_back(std::move(m_showingDisplayer));
    // The type is not ready again until a new driver is made, but the ad stays in m_selectedAds,
    // so no other one is chosen during the show.
    m_showingDisplayer = std::move(m_adDisplayers[adType]);
    m_adDisplayers.erase(adType);
    m_displayedAd = GetSelectedAd(adType);
    m_displayingAdIDs[adType] = adUniqueId;
    // Counted before the analytics event, which carries the new number: with 4 stored, this show
    // reports 5.
    IncreaseImpressionsCount();
    SendAdOpenedEvent(adType);
    SendXPromoEvent(*m_displayedAd, adUniqueId, providerNoFill);
    SetBannersEnabled(false);
    // A simulated show is counted and reported but puts nothing on screen. It ends as finished, so
    // a reward ad still sends its reward, and the caller's callback is not run.
    if (SimulationMode()) {
        AdDisplayFinished();
        return;
    }
    if (adShowCalledCallback) adShowCalledCallback();
    if (auto* driver = m_showingDisplayer.get()) {
        // The callbacks hold no ad: they act on m_displayedAd, whatever it is when they run.
        driver->DisplayCrossPromo(
            adUniqueId, [this] { AdDisplayFailed(); }, [this] { AdDisplaySkipped(); },
            [this] { AdDisplayFinished(); }, [this] { AdDisplayClicked(); });
    }
}

void XPromoManager::IncreaseImpressionsCount() {
    if (auto* core = ZBCore::Ziroduzi::Core())
        core->SetInt(Bucket::IMPRESSIONS_COUNT, GetImpressionsCount() + 1);
}

void XPromoManager::SendAdOpenedEvent(AdType adType) {
    if (adType == AdType::INTERSTITIAL) XPromoEvents::SendOnInterstitialAdStartedEvent();
    if (adType == AdType::REWARD) XPromoEvents::SendOnRewardAdStartedEvent();
}

void XPromoManager::SendXPromoEvent(const XPromoAd& ad, const std::string& adUniqueId,
                                    bool providerNoFill) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    const auto* campaign = ad.Campaign();
    // The event reads the ad's current campaign, so it has to go out before ClearPreviousAd steps
    // the rotation.
    if (!analytics || !campaign) return;
    const auto& creative = ad.Creative();
    analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::XPromoAdSchema>(
        creative.adType.value_or(""), adUniqueId, campaign->creativeID.value_or(""),
        creative.targetGameID.value_or(""), campaign->campaignID.value_or(""),
        campaign->type.value_or(""), campaign->tenjinCampaignName.value_or(""),
        campaign->impressionIndex, GetImpressionsCount(), ad.GetProbability(), campaign->minLtv,
        campaign->bid, GetCurrentLtv(), providerNoFill, SimulationMode()));
}

void XPromoManager::SendAdShowFailedEvent(AdType adType, const std::string& message,
                                          int errorCode) {
    if (adType == AdType::INTERSTITIAL) XPromoEvents::SendOnInterstitialAdShowFailedEvent(message);
    if (adType == AdType::REWARD) XPromoEvents::SendOnRewardAdShowFailedEvent(errorCode, message);
}

void XPromoManager::SetBannersEnabled(bool enabled) {
    if (auto* ads = ZBCore::Ziroduzi::Ads()) ads->SetBannerAdsEnabled(enabled);
}

void XPromoManager::AdDisplayFinished() {
    CallGuard guard(*this);
    // ClearPreviousAd resets the displayed ad, so a second end lands here. It sends no second
    // reward, but the banners still come back.
    if (!m_displayedAd) {
        Platform::Log::Error(LOG,
                             "XPromoDisplayClosed() called multiple times or there is no ad "
                             "currently displaying.");
        SetBannersEnabled(true);
        return;
    }
    // Kept by value, as the ad is let go before the last use of its type.
    const AdType type = m_displayedAd->GetAdType();
    if (type == AdType::INTERSTITIAL) XPromoEvents::SendOnInterstitialAdFinishedEvent();
    // The reward is sent from here alone; a skip sends its own event in AdDisplaySkipped and
    // leaves the ad on display.
    if (type == AdType::REWARD) XPromoEvents::SendOnRewardAdRewardedEvent();
    ClearPreviousAd(type);
    if (m_showingDisplayer) m_retiredDisplayers.push_back(std::move(m_showingDisplayer));
    SelectNextAd(type);
    SetBannersEnabled(true);
}

void XPromoManager::AdDisplayFailed() {
    CallGuard guard(*this);
    if (!m_displayedAd) return;
    const AdType type = m_displayedAd->GetAdType();
    if (type == AdType::INTERSTITIAL)
        XPromoEvents::SendOnInterstitialAdShowFailedEvent(DISPLAY_FAILED_MESSAGE);
    if (type == AdType::REWARD)
        XPromoEvents::SendOnRewardAdShowFailedEvent(0, DISPLAY_FAILED_MESSAGE);
    // Holds the ad for DropFailedCreative, since ClearPreviousAd releases both the displayed ad
    // and the choice.
    const AdPtr failed = m_displayedAd;
    ClearPreviousAd(type);
    if (m_showingDisplayer) m_retiredDisplayers.push_back(std::move(m_showingDisplayer));
    // Chosen again, it would fail again and count an impression each time.
    DropFailedCreative(failed);
    SelectNextAd(type);
    // The show is over: banners come back as after a finished one.
    SetBannersEnabled(true);
}

void XPromoManager::DropFailedCreative(const AdPtr& ad) {
    if (!ad) return;
    const std::string id = ad->DocumentId();
    // InitializeXPromoAds consults this set, so a later fetch does not bring the creative back.
    m_failedCreatives.insert(id);
    // The player saw nothing: the impression counted at the start is taken back.
    if (auto* core = ZBCore::Ziroduzi::Core())
        core->SetInt(Bucket::IMPRESSIONS_COUNT, std::max(0, GetImpressionsCount() - 1));
    std::set<std::string> kept;
    for (auto& [type, ads] : m_ads) {
        // Matched by document id, not by pointer: several campaign groups can share a creative,
        // and a fetch during the show makes new ad objects for it.
        ads.erase(std::remove_if(ads.begin(), ads.end(),
                                 [&id](const AdPtr& other) { return other->DocumentId() == id; }),
                  ads.end());
        for (const auto& other : ads) {
            if (!other->Creative().stages) continue;
            // Collected after the removal, and over the lists of all types, so a file named by a
            // remaining ad counts as still in use.
            for (const auto& stage : *other->Creative().stages)
                if (stage) kept.insert(stage->url.value_or(""));
        }
    }
    Platform::Log::Warning(LOG, "creative {} failed to show: it is not chosen again in this run",
                           id);
    if (!ad->Creative().stages) return;
    // A file another creative still uses stays.
    for (const auto& stage : *ad->Creative().stages) {
        const std::string url = stage ? stage->url.value_or("") : std::string();
        if (!url.empty() && !kept.contains(url) && Cache()->IsResourceCached(url))
            Cache()->DeleteFromDisk(url);
    }
}

void XPromoManager::AdDisplaySkipped() {
    // A skip does not end the display: the choice and the driver stay until the finished or failed
    // callback.
    if (m_displayedAd && m_displayedAd->GetAdType() == AdType::REWARD)
        XPromoEvents::SendOnRewardAdSkippedEvent();
}

void XPromoManager::AdDisplayClicked() {
    if (!m_displayedAd) return;
    const AdType type = m_displayedAd->GetAdType();
    if (type == AdType::INTERSTITIAL) XPromoEvents::SendOnInterstitialAdClickedEvent();
    if (type == AdType::REWARD) XPromoEvents::SendOnRewardAdClickedEvent();
}

std::optional<std::string> XPromoManager::GetDisplayingInterstitialAdId() const {
    // Holds the id the caller passed to the show, from its start until ClearPreviousAd; none at
    // other times.
    const auto found = m_displayingAdIDs.find(AdType::INTERSTITIAL);
    return found != m_displayingAdIDs.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<std::string> XPromoManager::GetDisplayingRewardAdId() const {
    const auto found = m_displayingAdIDs.find(AdType::REWARD);
    return found != m_displayingAdIDs.end() ? std::optional(found->second) : std::nullopt;
}

}  // namespace ZBXPromo::XPromoAds
