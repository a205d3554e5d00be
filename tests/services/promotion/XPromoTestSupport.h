/*
 * Gives promotion tests a process to run in, with doubles for the backend, the file cache, the
 * draws and the clock. Short specs become campaign, creative and stage records, which the fixture
 * hands to a manager wired to those doubles. Access points, event hubs and stage makers are
 * global, so the fixture resets the hubs and makers before and after a test and installs its own
 * server, settings, analytics and banner recorder. Event logs and stage doubles register in that
 * global state, so they must be created after the fixture's setup.
 */
#pragma once

#include "core/StartupTestSupport.h"

#include "core/Analytics/AdTouchesSchema.h"
#include "core/Analytics/XPromoAdSchema.h"
#include "core/Events/XPromoEvents.h"
#include "core/SaveData/Buckets/BucketXPromo.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/UrlOpener.h"
#include "platform/device/WebView.h"
#include "platform/engine/GameObject.h"
#include "server/Request.h"
#include "server/Requests/XPromoCampaign.h"
#include "server/Requests/XPromoCreative.h"
#include "server/Requests/XPromoStruct.h"
#include "server/ServerEvents.h"
#include "services/promotion/DisplayDriverManager.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"
#include "services/promotion/XPromoManager.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "settings/SettingsSections.h"
#include "support/FakeServer.h"
#include "support/HeldSettings.h"
#include "support/RecordingAnalytics.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace XPromoTest {

using AdType = ZBXPromo::XPromoAds::XPromoAd::AdType;
using Manager = ZBXPromo::XPromoAds::XPromoManager;
using ZBServer::Requests::XPromoCampaign;
using ZBServer::Requests::XPromoCreative;
using ZBServer::Requests::XPromoStruct;

// A typed record's value of parameter P.
template <class P>
typename P::ValueType Value(const ZBAnalytics::Analytics::BaseSchema& record) {
    return record.GetDictValue<P, typename P::ValueType>();
}

// ---- records of an answer

struct StageSpec {
    std::string url;
    std::string assetType = "png";
    // Milliseconds by key, in a list of pairs rather than a map, so order and repeated keys reach
    // the record unchanged.
    std::vector<std::pair<std::string, int>> timers{};
};

inline std::shared_ptr<XPromoCreative> Creative(const std::string& id, const std::string& adType,
                                                std::vector<StageSpec> stages,
                                                std::optional<std::string> name = std::nullopt) {
    auto creative = std::make_shared<XPromoCreative>();
    creative->objectID = id;
    creative->name = name.value_or("creative " + id);
    creative->adType = adType;
    creative->targetGameID = "game-" + id;
    // Makes the list present even when there are no stages, so a test gets an empty list and not a
    // missing one.
    creative->stages.emplace();
    for (auto& s : stages) {
        auto stage = std::make_unique<XPromoCreative::Stage>();
        stage->url = s.url;
        stage->assetType = s.assetType;
        stage->timers.emplace();
        for (auto& [key, value] : s.timers) {
            auto timer = std::make_unique<XPromoCreative::Timer>();
            timer->key = key;
            timer->value = value;
            stage->timers->push_back(std::move(timer));
        }
        creative->stages->push_back(std::move(stage));
    }
    return creative;
}

// Tests fill this by position, so the field order is part of its use: {"A", "c1", "ml", 0, 0,
// 1.0f} sets index 0, probability 0 and bid 1, and leaves minLtv at 0. New fields belong at the
// end.
struct CampaignSpec {
    std::string campaignID;
    std::string creativeID;
    std::string type = "ml";
    int impressionIndex = 0;
    float probability = 0.0f;
    float bid = 1.0f;
    float minLtv = 0.0f;
};

// The click address and the Tenjin name are derived from the campaign id, so a test can tell from
// either which campaign it came from; id A gives tenjin-A.
inline std::unique_ptr<XPromoCampaign> Campaign(const CampaignSpec& c) {
    auto campaign = std::make_unique<XPromoCampaign>();
    campaign->campaignID = c.campaignID;
    campaign->creativeID = c.creativeID;
    campaign->type = c.type;
    campaign->impressionIndex = c.impressionIndex;
    campaign->probability = c.probability;
    campaign->bid = c.bid;
    campaign->minLtv = c.minLtv;
    campaign->clickUrl = "https://example.com/click/" + c.campaignID;
    campaign->tenjinCampaignName = "tenjin-" + c.campaignID;
    return campaign;
}

inline std::shared_ptr<XPromoStruct> Struct(const std::vector<CampaignSpec>& ordered,
                                            const std::vector<CampaignSpec>& weighted,
                                            float currentLtv = 0.0f) {
    auto s = std::make_shared<XPromoStruct>();
    s->currentLtv = currentLtv;
    // Both lists are made present before filling, so an empty argument means an empty list, and
    // entries keep the caller's order.
    s->orderedCampaigns.emplace();
    for (const auto& c : ordered)
        s->orderedCampaigns->push_back(Campaign(c));
    s->weightedCampaigns.emplace();
    for (const auto& c : weighted)
        s->weightedCampaigns->push_back(Campaign(c));
    return s;
}

// ---- doubles

// The stage-file cache: each asked file waits until the test completes it, unless
// `instant` answers at once; `cached` files are there already.
class FakeCache final : public Manager::IStageCache {
public:
    struct Asked {
        std::string url;
        std::string resourceId;
        // Not owned and may be null; for a pending entry it must stay alive until Complete()
        // answers it.
        ZBCore::WebResources::WebResourcesManager::IDelegate* del;
    };

    void CacheResource(const std::string& url, const std::string& resourceId,
                       ZBCore::WebResources::WebResourcesManager::IDelegate* del) override {
        asked.push_back({url, resourceId, del});
        // Comes before the failing check: a file already cached succeeds even if it is also listed
        // in failing.
        if (cached.contains(url)) {
            if (del) del->GetWebResourceCacheFinished(resourceId, true);
            return;
        }
        if (instant) {
            const bool ok = !failing.contains(url);
            // Stored before the delegate is told, so a delegate that looks the file up from inside
            // the callback finds it.
            if (ok) cached[url] = "/cache/" + url;
            if (del) del->GetWebResourceCacheFinished(resourceId, ok);
            return;
        }
        pending.push_back({url, resourceId, del});
    }
    bool IsResourceCached(const std::string& url) override { return cached.contains(url); }
    std::optional<std::string> GetCachedResource(const std::string& url) override {
        const auto found = cached.find(url);
        return found != cached.end() ? std::optional(found->second) : std::nullopt;
    }
    bool IsDownloading(const std::string& url) override {
        // The same url asked twice is pending twice, and counts as downloading until both are
        // completed.
        for (const auto& p : pending)
            if (p.url == url) return true;
        return false;
    }
    void DeleteFromDisk(const std::string& url) override {
        // Noted even if the file was not cached; a pending download of it goes on.
        deleted.push_back(url);
        cached.erase(url);
    }

    // Ends the oldest pending download of `url`.
    void Complete(const std::string& url, bool ok) {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->url != url) continue;
            // Copied because erase() invalidates the iterator. The entry is gone before the
            // delegate runs, so a delegate that asks for another file can add to pending, and the
            // return keeps the loop off the old iterator.
            const Asked done = *it;
            pending.erase(it);
            if (ok) cached[url] = "/cache/" + url;
            if (done.del) done.del->GetWebResourceCacheFinished(done.resourceId, ok);
            return;
        }
        // Fails the test but does not stop it, so a misspelt url cannot pass for a completed
        // download.
        ADD_FAILURE() << "no download of " << url << " is pending";
    }
    std::vector<std::string> AskedUrls() const {
        std::vector<std::string> urls;
        for (const auto& a : asked)
            urls.push_back(a.url);
        return urls;
    }

    // While true, a new file is answered inside CacheResource() itself and nothing is added to
    // pending; set it to false before the manager asks to control the timing.
    bool instant = true;
    // Read only in instant mode; Complete() takes its result from the test.
    std::set<std::string> failing;
    std::map<std::string, std::string> cached;
    std::vector<Asked> asked;
    std::vector<Asked> pending;
    std::vector<std::string> deleted;
};

// The ads manager as far as the banner switch goes.
class BannerRecorder final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return false; }
    // The callback is never called, here or for rewarded ads, so code that waits for it would not
    // go on.
    void TryToShowInterstitial(const std::string&, std::function<void()>) override {}
    bool CanShowRewardAd(const std::string&) override { return false; }
    void ShowRewardAdAd(const std::string&, std::function<void(VideoResult)>) override {}
    // Each call is kept, repeats included, so tests see the order of switches and not just the
    // last state.
    void EnableBannerAds(bool enabled) override { switches.push_back(enabled); }
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return false; }

    std::vector<bool> switches;
};

// Every promotion event, one line each ("int started", "rv failed 2 ...").
class EventLog {
public:
    // The handlers capture this object, so it has to outlive any event sent while they are
    // subscribed. Create it after the fixture's SetUp(), which resets these events.
    EventLog() {
        using E = ZBXPromo::Events::XPromoEvents;
        const auto key = ZBCore::Events::SubscriberId::Key(this);
        E::OnInterstitialAdStartedEvent.Subscribe(key, [this] { lines.push_back("int started"); });
        E::OnInterstitialAdFinishedEvent.Subscribe(key,
                                                   [this] { lines.push_back("int finished"); });
        E::OnInterstitialAdClickedEvent.Subscribe(key, [this] { lines.push_back("int clicked"); });
        E::OnInterstitialAdShowFailedEvent.Subscribe(
            key, [this](const std::string& m) { lines.push_back("int failed " + m); });
        E::OnRewardAdStartedEvent.Subscribe(key, [this] { lines.push_back("rv started"); });
        E::OnRewardAdRewardedEvent.Subscribe(key, [this] { lines.push_back("rv rewarded"); });
        E::OnRewardAdClickedEvent.Subscribe(key, [this] { lines.push_back("rv clicked"); });
        E::OnRewardAdSkippedEvent.Subscribe(key, [this] { lines.push_back("rv skipped"); });
        E::OnRewardAdShowFailedEvent.Subscribe(key, [this](int code, const std::string& m) {
            lines.push_back("rv failed " + std::to_string(code) + " " + m);
        });
    }
    std::vector<std::string> lines;
};

// A process with saves, recording analytics and backend, a settings document the test
// changes, the banner switch, a scripted draw, clock and memory, and a scripted cache.
// A restart is a fresh manager over the same saves.
class XPromoFixture : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        ResetHubs();
        server.live = false;
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(nullptr);
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), nullptr, {}, nullptr, nullptr,
                                                 nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&server, nullptr, nullptr);
        banners = Engine::GameObject::Create("AdsManager")->AddComponent<BannerRecorder>();
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(
            Engine::Ref<ZBCore::Services::IAdsManager>(banners));
        settings.document->xPromoSettings = std::make_unique<ZBGameSettings::XPromoSettings>();
    }
    void TearDown() override {
        // Destroyed first, so it is gone before the hubs and the base fixture it was running on
        // are torn down.
        manager.reset();
        ResetHubs();
        StartupFixture::TearDown();
    }
    // This state is static and outlives a test, so the reset runs at both ends of each one. It
    // also drops the makers of stage doubles, which is why those are registered after SetUp().
    static void ResetHubs() {
        ZBXPromo::Events::XPromoEvents::Reset();
        ZBXPromo::Events::XPromoDisplayDriverEvents::Reset();
        ZBGameSettings::GameSettingsEvents::Reset();
        ZBServer::ServerEvents::Reset();
        ZBXPromo::UI::DisplayDriverManager::ResetStageFactories();
        Platform::RecordedWebView::Reset();
        Platform::UrlOpener::Reset();
        ZBXPromo::XPromoAds::XPromoAd::s_campaignIndexResetTime = 0;
    }

    ZBGameSettings::XPromoSettings& XSettings() { return *settings.document->xPromoSettings; }

    Manager& Make() {
        // Destroys the old manager before the new one is built; assignment alone would have both
        // alive for a moment. The fake cache keeps its files and its lists across this.
        manager.reset();
        Manager::Sources sources;
        // Runs at each draw: with draws {0.9} and a fallback of 0, three calls give 0.9, 0 and 0,
        // and drawsTaken ends at 3.
        sources.uniform = [this] {
            ++drawsTaken;
            if (draws.empty()) return fallbackDraw;
            const double r = draws.front();
            draws.pop_front();
            return r;
        };
        // Read when asked, so changing now or memory affects a manager that already exists.
        sources.epochSeconds = [this] { return now; };
        sources.memoryMegabytes = [this] { return memory; };
        sources.cache = &cache;
        manager = std::make_unique<Manager>(&server, sources);
        return *manager;
    }
    // An answer arrives as the fetch hands it over.
    void Answer(std::shared_ptr<XPromoStruct> s,
                std::vector<std::shared_ptr<XPromoCreative>> creatives) {
        std::vector<ZBXPromo::XPromoAds::XPromoAd::CreativePtr> list(creatives.begin(),
                                                                     creatives.end());
        // Needs Make() first. The ads must be built before one can be selected; tests that build
        // without selecting call InitializeXPromoAds() themselves.
        manager->CheckDeviceRequirements();
        manager->InitializeXPromoAds(std::move(s), list);
        manager->SelectNextAds();
    }
    std::string SelectedCampaign(AdType type) const {
        const auto ad = manager->GetSelectedAd(type);
        return ad ? ad->campaignID() : "none";
    }
    int SavedIndex(const std::string& campaignID) const {
        // The -1 default tells a campaign with no saved index from one saved at 0.
        return ZBCore::Ziroduzi::Core()->GetInt(ZBCore::SaveData::BucketXPromo::CAMPAIGN_INDEX, -1,
                                                campaignID);
    }

    TestSupport::FakeServer server;
    TestSupport::RecordingAnalytics analytics;
    TestSupport::HeldSettings settings{std::make_shared<ZBGameSettings::GameSettings>()};
    FakeCache cache;
    BannerRecorder* banners = nullptr;
    // Draws in order; past them, `fallbackDraw`.
    std::deque<double> draws;
    double fallbackDraw = 0.0;
    int drawsTaken = 0;
    std::int64_t now = 1'700'000'000;
    int memory = 4096;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<Manager> manager;
};

}  // namespace XPromoTest

namespace XPromoTest {

// A stage the test plays by hand: it notes its start, runs a duration counter when it has a
// duration, and carries the heat map the test gives it.
class StageDouble final : public ZBXPromo::UI::XPromoState {
public:
    StageDouble(const ZBXPromo::UI::DisplayDriverManager::StageSpec& s,
                std::vector<std::string>* log)
        : XPromoState(s.url, s.skipTimer, s.closeTimer, s.timerDuration, false,
                      s.kind == ZBXPromo::UI::DisplayDriverManager::StageKind::HTML, s.clickUrl,
                      s.campaignID, s.creativeID),
          m_log(log) {}

    void OnStart() override {
        XPromoState::OnStart();
        m_log->push_back("start " + url());
        // The duration is in whole seconds by now, so 999 ms is 0 and gets no counter; such a
        // stage runs until the test ends it.
        if (duration() > 0) CreateDurationCounter();
    }
    // Set this before the skip, exit or click whose touch record should carry it.
    void SetTouches(std::string data) { m_appAdData = std::move(data); }

private:
    // Not owned: it points into StageDoubles, which has to stay alive while stages can still
    // start.
    std::vector<std::string>* m_log;
};

// Puts the double in for every kind; the stages made land in `made`, in build order.
struct StageDoubles {
    StageDoubles() {
        using Driver = ZBXPromo::UI::DisplayDriverManager;
        for (auto kind :
             {Driver::StageKind::HTML, Driver::StageKind::IMAGE, Driver::StageKind::VIDEO}) {
            // The maker captures this, which is why the type cannot be copied and the destructor
            // takes the makers out again.
            Driver::SetStageFactory(kind, [this](const Driver::StageSpec& s) {
                auto stage = std::make_unique<StageDouble>(s, &log);
                // Kept as a plain pointer before ownership passes to the caller, so an entry is
                // valid only while its stage lives.
                made.push_back(stage.get());
                return stage;
            });
        }
    }
    ~StageDoubles() { ZBXPromo::UI::DisplayDriverManager::ResetStageFactories(); }
    StageDoubles(const StageDoubles&) = delete;
    StageDoubles& operator=(const StageDoubles&) = delete;

    std::vector<StageDouble*> made;
    std::vector<std::string> log;
};

}  // namespace XPromoTest
