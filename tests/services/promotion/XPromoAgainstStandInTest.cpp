// The bid manager through the real backend client, web-resource cache and typed-event upload
// against the stand-in backend: the answer's stage files come over HTTP from its files/, a
// show runs its placeholder stages to the end, and the records reach the stand-in.

#include "services/promotion/XPromoManager.h"

#include "PackagedPaths.h"
#include "XPromoTestSupport.h"
#include "core/Utils/Encryption.h"
#include "core/WebResources/WebResourcesManager.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "server/ServerObjectFactory.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/FirehoseProvider.h"
#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ServerTest {
namespace {

using XPromoTest::AdType;
using XPromoTest::BannerRecorder;
using ZBXPromo::XPromoAds::XPromoManager;

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, not an error, so callers check separately that the cached file exists.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wires the client, web cache, analytics and settings into the Ziroduzi registry by raw pointer,
// with the fixture owning them. The manager is left to Make(), so that a test can add faults
// before any fetch begins.
class XPromoAgainstStandInTest : public BackendClientFixture {
protected:
    void SetUp() override {
        BackendClientFixture::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function; without this
        // check the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerBuildSettings::SetAnalyticsQAURI(m_service.BaseUrl());
        // Event subscribers and stage factories are static, so leftovers from an earlier test are
        // cleared before anything here subscribes or shows an ad.
        ZBXPromo::Events::XPromoEvents::Reset();
        ZBXPromo::Events::XPromoDisplayDriverEvents::Reset();
        ZBXPromo::UI::DisplayDriverManager::ResetStageFactories();
        // Must come before the registry calls below, which take m_server.get().
        MakeServer(true);
        m_save.Initialise(nullptr);
        m_web.Initialise();
        m_web.SetContentDeliveryBaseAddress(m_service.BaseUrl() + "files/");
        m_analytics.RegisterProvider(std::make_unique<ZBAnalytics::Analytics::FirehoseProvider>(
            m_store.Path() / "firehose"));
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 &m_web, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(m_server.get(), nullptr, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_analytics);
        // The section is created before the settings are registered, so the manager finds one from
        // the start.
        m_settings.document->xPromoSettings = std::make_unique<ZBGameSettings::XPromoSettings>();
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
        // A raw pointer to the component, kept so that a test can read the banner switches it
        // recorded.
        m_banners = Engine::GameObject::Create("AdsManager")->AddComponent<BannerRecorder>();
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(
            Engine::Ref<ZBCore::Services::IAdsManager>(m_banners));
    }
    void TearDown() override {
        // The manager was built on m_server.get(), so it goes before the registry is cleared and
        // the base fixture takes its parts down.
        m_manager.reset();
        ZBCore::Ziroduzi::Reset();
        ZBXPromo::Events::XPromoEvents::Reset();
        BackendClientFixture::TearDown();
    }

    XPromoManager& Make() {
        XPromoManager::Sources sources;
        // A constant draw replaces the random one, which makes the choice of ad repeatable.
        sources.uniform = [] { return 0.0; };
        m_manager = std::make_unique<XPromoManager>(m_server.get(), sources);
        return *m_manager;
    }
    // Waits until both full-screen types have an ad ready, and returns false when the limit passes
    // first, so the caller must assert it.
    bool BothReady() {
        return RunUntil(
            [&] {
                return m_manager->IsInterstitialAdAvailable() && m_manager->IsRewardAdAvailable();
            },
            20);
    }
    // "none" stands for no selected ad, which lets the tests compare plain strings.
    std::string Chosen(AdType type) const {
        const auto ad = m_manager->GetSelectedAd(type);
        return ad ? ad->campaignID() : "none";
    }

    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::WebResources::WebResourcesManager m_web;
    ZBAnalytics::Analytics::AnalyticsManager m_analytics;
    TestSupport::HeldSettings m_settings{std::make_shared<ZBGameSettings::GameSettings>()};
    BannerRecorder* m_banners = nullptr;
    TestSupport::TempDir m_store{"xpromo-firehose"};
    std::unique_ptr<XPromoManager> m_manager;
};

TEST_F(XPromoAgainstStandInTest, FetchCachesTheFilesAndAShowReachesTheStandIn) {
    Make();
    ASSERT_TRUE(BothReady());
    EXPECT_EQ(Chosen(AdType::INTERSTITIAL), "campaign_city_racer_1");
    EXPECT_EQ(Chosen(AdType::REWARD), "campaign_farm_story_boost");
    // The banners' GIF and unknown stages dropped them once their files were in (the files
    // arrive in any order: the two ads above may be ready first).
    RunUntil(
        [&] { return Chosen(AdType::BANNER) == "none" && Chosen(AdType::BIG_BANNER) == "none"; },
        20);
    // The wait above is not asserted; these two checks report which banner type still has an ad if
    // it ran out.
    EXPECT_EQ(Chosen(AdType::BANNER), "none");
    EXPECT_EQ(Chosen(AdType::BIG_BANNER), "none");

    for (const char* url : {"city_racer/index.html", "city_racer/banner.png", "farm_story/clip.mp4",
                            "farm_story/index.html"}) {
        const auto file = m_web.GetCachedResource(url);
        ASSERT_TRUE(file) << url;
        // The cache names a file by the MD5 of its relative address plus an extension. A hex
        // digest has no dot, so cutting at the first dot leaves the digest alone.
        const std::string name = std::filesystem::path(*file).filename().string();
        EXPECT_EQ(name.substr(0, name.find('.')),
                  ZBCore::Utils::Encryption::CalculateMD5Hash(std::string(url)))
            << url;
        EXPECT_EQ(ReadFile(*file),
                  ReadFile(std::filesystem::path(POLICE_BACKEND_CONTENT_DIR) / "files" / url));
    }

    // Created before the show so that it also catches "rv started".
    XPromoTest::EventLog events;
    m_manager->ShowRewardAd("u-1", false, {});
    // The id is set as soon as ShowRewardAd() returns and cleared when the show ends, which is
    // what the next line waits for.
    EXPECT_EQ(m_manager->GetDisplayingRewardAdId(), "u-1");
    ASSERT_TRUE(RunUntil([&] { return !m_manager->GetDisplayingRewardAdId(); }, 10));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"rv started", "rv rewarded"}));
    // Banners are switched off once for the show and on again after it.
    EXPECT_EQ(m_banners->switches, (std::vector<bool>{false, true}));

    // Flushes the session's records; the upload then takes time, so the check below polls for
    // them.
    m_analytics.FlushSession();
    auto has = [&](const std::string& name) {
        // The name is searched with its quotes, so a longer name that merely contains it does not
        // match.
        for (const auto& record : m_service.Data().TypedEvents())
            if (record.find("\"" + name + "\"") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(RunUntil([&] { return has("xpromo_impression") && has("ad_touches"); }, 10));
}

TEST_F(XPromoAgainstStandInTest, FilesFaultDropsTheAdAndAnotherIsChosen) {
    // Added before Make() because the files are fetched from then on. The fault names the whole
    // folder, so the city_racer ad that wins in the test above cannot get its files.
    AddFault(
        R"({"endpoint": "files/city_racer", "kind": "status", "status": 500, "always": true})");
    Make();
    ASSERT_TRUE(RunUntil([&] { return m_manager->IsInterstitialAdAvailable(); }, 20));
    EXPECT_EQ(Chosen(AdType::INTERSTITIAL), "campaign_farm_story_1");
    // A size of one shows that the failed ad was removed from the list and not just passed over.
    ASSERT_EQ(m_manager->Ads(AdType::INTERSTITIAL).size(), 1u);
    EXPECT_FALSE(m_web.IsResourceCached("city_racer/index.html"));
}

TEST_F(XPromoAgainstStandInTest, FilesOutsideThePlainFolderAreNotServed) {
    const std::string base = m_service.BaseUrl() + "files/";
    // A switch for every endpoint is for the backend calls, not the files.
    AddFault(R"({"endpoint": "*", "kind": "status", "status": 503})");
    // A 200 here, and 404 rather than 503 below, show that the fault for "*" leaves the file paths
    // alone.
    EXPECT_EQ(BackendTest::Http::Request("GET", base + "city_racer/banner.png", "").status, 200);
    // "%2e" is an encoded dot: the first two paths decode to "../settings.json" and
    // "city_racer/../../settings.json", both above files/. The other two are a dot-file and a name
    // that does not exist, and all four get the same 404.
    for (const char* path : {"%2e%2e/settings.json", "city_racer/%2E%2E/%2e%2e/settings.json",
                             ".hidden", "city_racer/none.png"}) {
        EXPECT_EQ(BackendTest::Http::Request("GET", base + path, "").status, 404) << path;
    }
}

}  // namespace
}  // namespace ServerTest
