/*
 * Plays several process lifetimes of the cross-promotion code against one set of saved
 * preferences. Boot() ends the previous lifetime, clears the static state, builds the save manager
 * and the location manager, delivers a JSON answer and only then sets up the display. The manager
 * reads clock, day, reachability and settings through closures over fixture fields, so a test
 * moves time by assigning a field. Interstitials the display opens are appended to popUps, which
 * Boot() does not clear, so it collects entries across lifetimes.
 */
#pragma once

#include "core/StartupTestSupport.h"

#include "core/SaveData/SaveDataManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/json/JsonSerializer.h"
#include "server/Requests/CrossPromotionAd.h"
#include "server/Requests/RecordTypes.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"
#include "services/promotion/CrossPromotionDisplay.h"
#include "services/promotion/CrossPromotionLocation.h"
#include "services/promotion/CrossPromotionManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PromotionTest {

using ZBCrossPromotion::CrossPromotion::CrossPromotionDisplay;
using ZBCrossPromotion::CrossPromotion::CrossPromotionInputs;
using ZBCrossPromotion::CrossPromotion::CrossPromotionLocation;
using ZBCrossPromotion::CrossPromotion::CrossPromotionManager;

// The scene's interface: the default location names and a template for each promotion.
struct TemplatesDelegate final : CrossPromotionDisplay::IDelegate {
    std::optional<std::string> GetCrossPromotionInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBannerLocation() const override {
        return std::nullopt;
    }
    Engine::TemplateRef GetPrefabCrossPromotionAmbient() const override { return {"Ambient"}; }
    Engine::TemplateRef GetPrefabCrossPromotionBanner() const override { return {"Banner"}; }
    Engine::TemplateRef GetPrefabCrossPromotionInterstitial() const override {
        return {"Interstitial"};
    }
};

// One location of a backend answer, with its ads' video addresses ("" for none).
struct LocationSpec {
    std::string name;
    // Starts as an empty object because a default nlohmann::json is null and would be written to
    // the answer as null.
    nlohmann::json customSettings = nlohmann::json::object();
    // The length sets the number of ads. The default holds one element and so gives one ad; an
    // empty vector gives a location that is still listed in helper_objects but has no ad.
    std::vector<std::string> videos = {""};
    bool dailyReset = false;
    bool showAds = true;
};

// A fresh process per Boot() on preferences that outlive it: the save buckets, the location
// manager (fed an answer directly) and the display, with the clocks and the day in the test's
// hands. The pop-ups the display opens are counted, not drawn.
class PromotionFixture : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The factory is reached through static calls, so it is cleared before registering here
        // and again in TearDown(), which keeps one test's registrations out of the next.
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::Requests::RegisterStoreAndPromotionRecords();
    }
    void TearDown() override {
        // Runs before the base teardown because it still writes the save buckets and destroys the
        // managers.
        ShutDown();
        ZBServer::ServerObjectFactory::Reset();
        StartupFixture::TearDown();
    }

    CrossPromotionInputs Inputs() {
        CrossPromotionInputs inputs;
        // The closures read the fields at call time, so a change made after Boot() is seen at
        // once. resourceBase is different: it is assigned while the inputs are built, so set it
        // before booting.
        inputs.epochSeconds = [this] { return epoch; };
        inputs.localDayOfYear = [this] { return day; };
        inputs.realtimeMillisSinceStartup = [this] { return realtimeMs; };
        inputs.internetReachable = [this] { return reachable; };
        inputs.settings = [this] { return gameSettings; };
        inputs.resourceBaseAddress = resourceBase;
        return inputs;
    }

    // The backend's "resources" for the given locations; ad ids carry `adTag`, so a changed
    // tag changes the list's fingerprint.
    static std::string Answer(const std::vector<LocationSpec>& locations,
                              const std::string& adTag = "a") {
        nlohmann::json hits = nlohmann::json::object();
        nlohmann::json order = nlohmann::json::array();
        nlohmann::json helpers = nlohmann::json::object();
        for (const LocationSpec& spec : locations) {
            // The tag is part of location and ad ids alike. With tag "b" and name "Shop" the
            // location is "b_loc_Shop" and its first ad "b_Shop_0". Names must differ within one
            // answer: a repeated name overwrites the earlier entries but still adds its ids to the
            // order again.
            const std::string locationId = adTag + "_loc_" + spec.name;
            helpers[locationId] = {{"object_type", "cross_promotion_location"},
                                   {"object_id", locationId},
                                   {"name", spec.name},
                                   {"mute", false},
                                   {"show_ads", spec.showAds},
                                   {"daily_reset", spec.dailyReset},
                                   {"custom_settings", spec.customSettings}};
            for (std::size_t i = 0; i < spec.videos.size(); ++i) {
                const std::string id = adTag + "_" + spec.name + "_" + std::to_string(i);
                hits[id] = {{"object_type", "cross_promotion_ad"},
                            {"object_id", id},
                            {"location_id", locationId},
                            {"name", id},
                            {"ad_index", i},
                            {"video_url", spec.videos[i]},
                            {"loop_count", 0},
                            {"status", "active"},
                            {"actioned_url", "https://example.com/game"},
                            {"backup_image_url", "promo/" + id + ".png"},
                            {"timer_ms", 3000}};
                // The JSON object sorts its keys as text, which would put "a_Shop_10" before
                // "a_Shop_2"; this array carries the real sequence.
                order.push_back(id);
            }
        }
        return nlohmann::json{{"hits", hits}, {"order", order}, {"helper_objects", helpers}}.dump();
    }

    // Starts a process on the saved preferences and hands the manager `answer`.
    void Boot(const std::string& answer) {
        // The old lifetime must save its buckets before the new save manager is initialised, or
        // the next process would start without them.
        ShutDown();
        // Static state survives the destruction of the objects, so it is cleared by hand to make
        // the new objects start as in a new process.
        CrossPromotionLocation::ResetSession();
        CrossPromotionManager::ResetStatics();
        ZBCore::Ziroduzi::Reset();
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(nullptr);
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, {}, nullptr);
        manager = std::make_unique<CrossPromotionManager>(Inputs());
        // Delivered before the display exists, so the display is initialised on a manager that has
        // already handled the answer.
        Deliver(answer);
        display = std::make_unique<CrossPromotionDisplay>();
        display->Initialise(&m_delegate, manager.get());
        CrossPromotionDisplay::Hosts hosts;
        // Records "name/analytics" and reports success. The std::function argument is dropped, so
        // no pop-up opened here ever calls back.
        hosts.openInterstitial = [this](const Engine::TemplateRef&, CrossPromotionLocation& loc,
                                        const std::string& analytics, std::function<void()>) {
            popUps.push_back(loc.Name() + "/" + analytics);
            return true;
        };
        display->SetHosts(std::move(hosts));
    }
    // Can also be called between boots to give the running manager a further answer. A failed
    // ASSERT_TRUE leaves only this function, so Boot() carries on after it.
    void Deliver(const std::string& answer) {
        bool success = false;
        JsonValue value = ZBCore::Utils::JsonSerializer::JsonDecode(answer, success);
        ASSERT_TRUE(success && value.IsTable()) << answer;
        ZBServer::ResponseObjectHandler handler(*value.AsTable(), m_cache);
        manager->HandleCrossPromotionResponse(handler);
    }
    // The process ends: what was saved stays in the preferences.
    void ShutDown() {
        // The check covers the first Boot() and a TearDown() without a boot, when no core is
        // registered. Saving comes first because the lines below take the save manager away.
        if (auto* core = ZBCore::Ziroduzi::Core()) core->SaveBucketData();
        // Teardown runs against the order of construction: the display was given a raw pointer to
        // the manager, and the registry one to m_save, so each holder goes before what it points
        // to.
        display.reset();
        manager.reset();
        ZBCore::Ziroduzi::Reset();
        m_save.reset();
    }

    // Needs a prior Boot(). The pointer comes from the current manager, so fetch it again after
    // another Boot().
    CrossPromotionLocation* Location(const std::string& name) {
        return manager->GetLocationSettings(name);
    }

    // Boot() leaves the clocks alone; a test that wants the startup clock back at zero sets
    // realtimeMs itself.
    std::int64_t epoch = 1'800'000'000;
    int day = 100;
    std::int64_t realtimeMs = 0;
    bool reachable = true;
    std::string resourceBase = "https://images.example/";
    // Null until a test assigns it, so the settings closure returns null by default.
    std::shared_ptr<ZBGameSettings::GameSettings> gameSettings;
    std::vector<std::string> popUps;
    std::unique_ptr<CrossPromotionManager> manager;
    std::unique_ptr<CrossPromotionDisplay> display;

private:
    TemplatesDelegate m_delegate;
    // Belongs to the fixture and not to a boot, so one cache serves the answers of a whole test.
    ZBServer::ServerCache m_cache;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
};

}  // namespace PromotionTest
