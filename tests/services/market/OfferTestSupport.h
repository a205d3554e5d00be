/*
 * Test support that runs the store end to end without a screen or a real backend. A test's control
 * passes through SetUp, which registers types, starts a loopback image server and calls Boot to
 * wire saves, statistics, UI, server and market into the Ziroduzi access points. The test then
 * steps frames, answers queued server requests with records built from JSON text, and inspects the
 * pop-up, the image hits or the analytics. Shutdown undoes the global state that Boot relies on,
 * so the two must alternate; a restart is a Shutdown followed by another Boot. The clocks, the
 * preferences, the recorded analytics and the image hits outlive a single run.
 */
#pragma once

#include "PackagedPaths.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/CoreTypes.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/SaveData/Buckets/BucketSpecialOffer.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/WebImage.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/HttpClient.h"
#include "platform/device/HttpTestSupport.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "server/JSON.h"
#include "server/Requests/Bank.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "services/market/MarketInterface.h"
#include "services/market/MarketManager.h"
#include "services/market/MarketTypes.h"
#include "services/market/SpecialOfferManager.h"
#include "services/market/SpecialOfferPopup.h"
#include "support/RecordingAnalytics.h"
#include "tests/services/market/MarketTestSupport.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/ServerAccess.h"

#include <stb_image_write.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace MarketTest {

namespace R = ZBServer::Requests;
using ZBMarket::MarketEvents;

// Builds a server record from JSON text through the same ParseResponse call a reply would use. It
// uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. Text that is
// malformed or not a table therefore fails the test but still returns a default-constructed
// record, not null.
template <class T>
std::shared_ptr<T> Record(std::string_view text) {
    bool ok = false;
    JsonValue value = JSON::JsonDecode(text, ok);
    EXPECT_TRUE(ok && value.IsTable()) << text;
    auto record = std::make_shared<T>();
    if (value.IsTable()) record->ParseResponse(*value.AsTable(), true);
    return record;
}

// A w x h PNG of one colour.
inline std::string Png(int w, int h, std::uint8_t r = 200, std::uint8_t g = 40,
                       std::uint8_t b = 40) {
    std::vector<std::uint8_t> pixels;
    // Appends four bytes per pixel, with alpha fixed at 255, so an 8 x 8 image takes 256 bytes.
    // That layout must agree with the component count of 4 and the row stride of w * 4 passed to
    // the writer below.
    for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    std::string out;
    // stb hands the encoded bytes to a plain function pointer, so the lambda captures nothing and
    // reaches the output string through the context argument.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// Hands the core its canvas and the packaged information pop-up.
class OfferCanvasDelegate final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    // The Canvas component on the same object; Boot fills it in before the delegate is handed to
    // CoreUI.
    Engine::Ref<Engine::Component> canvas;

    Engine::TemplateRef GetInfoPopUp() const override { return {"Prefabs/Popups/PopUpInfo"}; }
    Engine::Ref<Engine::Component> GetCanvas() const override { return canvas; }
    Engine::TemplateRef GetForceConnectionPopUp() const override { return {}; }
    Engine::TemplateRef GetIDFAPopUp() const override { return {}; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return {}; }
};

// One run of the store with the core beneath it: saves, use statistics on the test's clock, a
// canvas, the packaged templates, recording analytics, and an image host on the loopback whose
// "/img/<w>x<h>/<name>" is a w x h PNG (any other "/img/<name>" an 8 x 8 one). Restart is the
// program's next run on the same preferences.
class OfferFixture : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        ZBCore::Utils::WebImage::Reset();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        ZBCore::RegisterCoreTypes();
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBMarket::RegisterMarketTypes();
        auto server = std::make_unique<httplib::Server>();
        // Group 1 is the optional size folder, and groups 2 and 3 are its width and height.
        // "/img/64x32/a.png" yields a 64 x 32 image, while "/img/a.png" leaves group 1 unmatched
        // and falls back to 8 x 8.
        server->Get(R"(/img/((\d+)x(\d+)/)?.*)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        {
                            // The handler runs on the server's threads while the test reads the
                            // list on its own, so both sides take the lock. The inner scope
                            // releases it before the image is encoded.
                            std::lock_guard lock(m_mutex);
                            m_hits.push_back(req.path);
                        }
                        const bool sized = req.matches[1].matched;
                        res.set_content(Png(sized ? std::stoi(req.matches[2]) : 8,
                                            sized ? std::stoi(req.matches[3]) : 8),
                                        "image/png");
                    });
        m_images = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        // The address is known once the loopback server exists, and it is set before Boot so that
        // the first run already starts with it.
        ZBMarket::SpecialOfferManager::SetOfferImageBaseURL(m_images->Url("/img/"));
        Boot();
    }
    void TearDown() override {
        Shutdown();
        Platform::HttpClient::Reset();
        // The handler captures this fixture, so the server has to stop before the members it
        // writes to are destroyed. The HTTP client is reset first, while its host is still up.
        m_images->Stop();
        ZBMarket::SpecialOfferManager::SetOfferImageBaseURL("");
        ZBCore::Utils::WebImage::Reset();
        MarketFixture::TearDown();
    }

    void Shutdown() {
        // The market goes first, while the objects and services it was initialised with still
        // exist. The save, statistics and UI managers stay allocated here, and Boot replaces them.
        m_market.reset();
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        ZBCore::UI::PopUpBase::Reset();
        ZBCore::Events::CoreEvents::Reset();
        ZBCore::Events::UIEvents::Reset();
        MarketEvents::Reset();
        ZBServer::ServerEvents::Reset();
        // Drops requests left over from the ended run so they do not carry into the next one.
        m_server.queued.clear();
    }

    void Boot() {
        m_save = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_save->Initialise(nullptr);
        auto* canvasObject =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        canvasObject->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvasDelegate = canvasObject->AddComponent<OfferCanvasDelegate>();
        canvasDelegate->canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
        m_coreUI = std::make_unique<ZBCore::CoreUI>();
        m_coreUI->SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(canvasDelegate));
        // The lambda reads m_now at each call, so a test that changes the clock is seen without
        // rebuilding anything. The market below shares this clock and also takes a second one,
        // m_real.
        m_useStats = std::make_unique<ZBCore::Stats::UseStatsManager>([this] { return m_now; });
        m_useStats->Initialise(m_save.get());
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
        m_interface =
            Engine::GameObject::Create("Interfaces")->AddComponent<ZBMarket::MarketInterface>();
        // The template is assigned before Initialise hands the interface to the market.
        m_interface->m_prefabSpecialOffer = {"Prefabs/Popups/SpecialOfferPopup"};
        m_market = std::make_unique<ZBMarket::MarketManager>([this] { return m_now; },
                                                             [this] { return m_real; });
        ZBCore::Ziroduzi::InitialiseMarketZiroduzi(m_market.get());
        m_market->Initialise(Engine::Ref<ZBMarket::MarketInterface>(m_interface));
    }

    // Saves as a pause does, ends the run and starts the next one (a boot more).
    void Restart() {
        // The pause is what writes the save, so it must come before Kill, which saves nothing
        // itself.
        m_save->DoOnApplicationPause(true);
        Kill();
    }
    // Ends the run with nothing more saved, and starts the next one.
    void Kill() {
        Shutdown();
        // Sits between the runs: the old objects are already gone, and the new SaveDataManager has
        // not yet been created.
        Platform::Prefs::Reset();
        Boot();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }
    // Runs frames until `done` holds (loopback transfers move on meanwhile); false after 20 s.
    bool StepUntil(const std::function<bool()>& done) {
        // The limit is measured in real time, not on the test's clock, because the transfers
        // happen on real sockets. The condition is tested before the deadline, so one that already
        // holds costs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            host.Step();
            // Yields real time to the server's threads; without it the loop could spin through
            // many frames before a transfer moves.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Answers the run's products request: products as hits, categories and offers as helpers.
    void AnswerProducts(const std::vector<std::shared_ptr<R::Product>>& products,
                        const std::vector<ZBServer::ResponseObjectHandler::DocumentPtr>& helpers,
                        bool fromCache = false) {
        auto calls = m_server.To("products");
        // ASSERT returns from this helper only, not from the calling test. It keeps back() from
        // being called on an empty list, and the most recent request is the one answered.
        ASSERT_FALSE(calls.empty());
        std::vector<ZBServer::ResponseObjectHandler::DocumentPtr> hits(products.begin(),
                                                                       products.end());
        Answer(*calls.back(), hits, helpers, fromCache);
    }
    void GiveCoins(int coins) {
        auto calls = m_server.To("bank");
        ASSERT_FALSE(calls.empty());
        // Shared by all tests in the process and raised before use, so the first record carries
        // 1800000000001 and the next 1800000000002. Each bank record is thus newer than the one
        // before, even across restarts.
        static std::int64_t s_updatedOn = 1'800'000'000'000;
        // The number is sent as the balance itself, not as an amount to add: GiveCoins(50)
        // followed by GiveCoins(20) sends balances of 50 and then 20.
        Answer(*calls.back(),
               {Record<R::Bank>(R"({"object_id":"bank1","object_type":"bank","updated_on":)" +
                                std::to_string(++s_updatedOn) + R"(,"balances":{"coins":)" +
                                std::to_string(coins) + "}}")});
    }
    ZBMarket::SpecialOfferManager& Offers() { return *m_market->GetSpecialOfferManager(); }
    // The pop-up on the canvas, or null.
    ZBMarket::SpecialOfferPopup* Popup() {
        auto* canvas = Engine::GameObject::Find("CoreCanvas");
        if (!canvas) return nullptr;
        for (auto* popup : canvas->GetComponentsInChildren<ZBMarket::SpecialOfferPopup>()) {
            // A pop-up already marked for destruction can still be found in the hierarchy, so it
            // is skipped and counts as closed.
            if (!popup->gameObject().IsPendingDestroy()) return popup;
        }
        return nullptr;
    }
    // Returns a copy taken under the lock, with paths in arrival order and repeats kept, so a test
    // can count how often an image was fetched.
    std::vector<std::string> Hits() {
        std::lock_guard lock(m_mutex);
        return m_hits;
    }

    Engine::HeadlessHost host{1.0 / 60.0};
    TestSupport::RecordingAnalytics m_analytics;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_save;
    std::unique_ptr<ZBCore::CoreUI> m_coreUI;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_useStats;
    // Not owned here: the component belongs to its game object, and Boot stores a new pointer for
    // each run.
    ZBMarket::MarketInterface* m_interface = nullptr;
    std::unique_ptr<ZBMarket::MarketManager> m_market;
    std::unique_ptr<TestSupport::LoopbackServer> m_images;
    std::mutex m_mutex;
    std::vector<std::string> m_hits;
};

}  // namespace MarketTest
