#pragma once

#include "core/ServiceFactories.h"
#include "core/Services/IAdsManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IGDPR.h"
#include "core/Services/IGameSettingsManager.h"
#include "core/Services/IMarketManager.h"
#include "core/Services/IPromotion.h"
#include "core/Services/IServer.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "support/FakeServer.h"
#include "support/HeldSettings.h"
#include "support/RecordingAnalytics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Stand-ins for the services of the layers above core. Each notes every call
// it gets in one journal, in order, so tests can check the start-up, pause
// and quit orders against the facade and the core services' own effects.
namespace CoreTest {

// Holds static state only, so services created deep inside the start-up code can write to it
// without being handed a journal.
class Journal {
public:
    // A function-local static is built on first use, and all source files that include this header
    // share the one list.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // The observer runs at the moment of the call, so its text shows the state at that step. If it
    // returns " [saved]", the line "make MarketManager" is stored as "make MarketManager [saved]".
    // The observer must not call Add itself, as that would recurse without end.
    static void Add(std::string line) {
        if (s_observe) line += s_observe();
        Lines().push_back(std::move(line));
    }
    // The observer goes too: it may hold references to locals of the test that set it, which are
    // gone when the next test writes a line.
    static void Clear() {
        Lines().clear();
        s_observe = nullptr;
    }
    // Appended to every line: what the core services have done by then.
    static inline std::function<std::string()> s_observe;
};

// The shared stand-ins note their calls here under their service's name ("Server.queue bank").
template <class Fake>
Fake& Journaled(Fake& fake, const std::string& service) {
    fake.onNote = [service](const std::string& line) { Journal::Add(service + "." + line); };
    return fake;
}
template <class Fake>
std::unique_ptr<Fake> MakeJournaled(const std::string& service) {
    auto fake = std::make_unique<Fake>();
    Journaled(*fake, service);
    return fake;
}

// Turns a delegate into text for the journal, with "none" for null, so a line shows which scene
// object a factory was given.
inline std::string NameOf(Engine::Component* object) {
    return object ? object->gameObject().name() : std::string("none");
}

using namespace ZBCore::Services;

// The answer is built from the question, "shop" giving "group-of-shop", so a test can see that the
// id came through unchanged.
struct RecordingClientAB final : IClientABTestSystem {
    std::string GetGroupIDFromTestID(const std::string& testID) const override {
        return "group-of-" + testID;
    }
};

struct RecordingPlayerHandler final : IPlayerHandler {};

// The creation of the provider is noted apart from the making of the manager, because they are two
// steps of the start-up.
struct RecordingAttribution final : IAttributionManager {
    void CreateAttributionProvider() override {
        Journal::Add("AttributionManager.CreateAttributionProvider");
    }
    void DoOnApplicationPause(bool paused) override {
        Journal::Add(std::string("AttributionManager.DoOnApplicationPause(") +
                     (paused ? "true" : "false") + ")");
    }
};

// The consent questions get a fixed yes and leave no line; only pauses are noted, so questions
// asked along the way do not disturb the expected order.
struct RecordingGDPR final : IGDPRManager {
    bool HasGivenConsent() const override { return true; }
    bool HasAnsweredGDPR() const override { return true; }
    bool DoesGDPRApply() const override { return true; }
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord>) override {}
    void DoOnApplicationPause(bool paused) override {
        Journal::Add(std::string("GDPRManager.DoOnApplicationPause(") +
                     (paused ? "true" : "false") + ")");
    }
};

struct RecordingRatings final : IRatingsManager {
    void TryShowRatingsPopUp() override { Journal::Add("RatingsManager.TryShowRatingsPopUp"); }
};

// Notes the analytics handler, currency transactions and special offers; the other calls are
// silent. The fixed answers 12, 3, true and "cat" differ from zero, false or empty, so a test can
// tell a forwarded answer from a default one. Lookups of products and items find nothing.
struct RecordingMarket final : IMarketManager {
    void SetAnalyticsHandler(IAnalyticsHandler* handler) override {
        // Any handler that is not null is written as "dispatcher"; the line does not tell which
        // one it was.
        Journal::Add(std::string("MarketManager.SetAnalyticsHandler(") +
                     (handler ? "dispatcher" : "none") + ")");
    }
    int GetBalanceForCurrency(const std::string&) override { return 12; }
    bool CanAffordProduct(const ProductPtr&) override { return true; }
    // A code "bank" with amount -5 gives "MarketManager.DoCurrencyTransaction(bank,-5)", without a
    // space after the comma. The third argument is left out of the line.
    void DoCurrencyTransaction(const std::string& code, int amount, const std::string&) override {
        Journal::Add("MarketManager.DoCurrencyTransaction(" + code + "," + std::to_string(amount) +
                     ")");
    }
    bool HasPurchasedProduct(const ProductPtr&) override { return true; }
    ProductPtr GetProductWithClientID(const std::string&) override { return nullptr; }
    ProductPtr GetProductWithCode(const std::string&) override { return nullptr; }
    void BuyProduct(const ProductPtr&, PurchaseCallback) override {}
    // Reports the offer as shown and spells the flag out in words, so the journal shows whether
    // other pop-ups could be covered.
    bool TryToShowSpecialOfferAtLocation(const std::string& location,
                                         bool allowOverOtherPopups) override {
        Journal::Add("MarketManager.TryToShowSpecialOfferAtLocation(" + location + ", " +
                     (allowOverOtherPopups ? "over pop-ups" : "not over pop-ups") + ")");
        return true;
    }
    InventoryItemPtr GetInventoryItemWithClientID(const std::string&) override { return nullptr; }
    void DoInventoryTransaction(const InventoryItemPtr&, int) override {}
    bool PlayerOwnsInventoryItem(const InventoryItemPtr&) override { return true; }
    std::vector<InventoryItemPtr> GetInventoryItemsByCategory(const std::string&) override {
        return {};
    }
    InventoryItemPtr GetInventoryItemWithCode(const std::string&) override { return nullptr; }
    InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string&) override {
        return nullptr;
    }
    ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string&) override {
        return nullptr;
    }
    ItemRarityPtr GetInventoryItemRarietyWithID(const std::string&) override { return nullptr; }
    std::vector<InventoryItemPtr> GetInventoryItemsByRarity(const std::string&) override {
        return {};
    }
    std::string GetInventoryCategoryCode(const std::string&) override { return "cat"; }
    std::vector<ProductPtr> GetAllShopProducts(const std::string&, bool) override { return {}; }
    int GetPlayerInventoryQuantityOfInventoryItem(const InventoryItemPtr&) override { return 3; }
};

// The ads manager is a scene component, like the real one.
class RecordingAds final : public Engine::Component, public IAdsManager {
public:
    void CoreInitialisationCompleted() override {
        Journal::Add("AdsManager.CoreInitialisationCompleted");
    }
    void DoOnApplicationPause(bool paused) override {
        Journal::Add(std::string("AdsManager.DoOnApplicationPause(") + (paused ? "true" : "false") +
                     ")");
    }
    bool CanShowIntersitial(const std::string&) override { return true; }
    // The callback runs before this returns, so the caller sees the ad as finished at once. The
    // line is added first, which puts anything the callback notes after it. An empty callback is
    // skipped, because calling an empty std::function throws.
    void TryToShowInterstitial(const std::string& location, std::function<void()> done) override {
        Journal::Add("AdsManager.TryToShowInterstitial(" + location + ")");
        if (done) done();
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    // Ends at once like the interstitial and passes on rewardResult, which a test can change
    // beforehand to play through another outcome.
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> done) override {
        Journal::Add("AdsManager.ShowRewardAdAd(" + location + ")");
        if (done) done(rewardResult);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return true; }

    // What every rewarded video ends with.
    VideoResult rewardResult = Finished;
};

struct RecordingXPromo final : IXPromoManager {};
struct RecordingCrossPromotionManager final : ICrossPromotionManager {};
struct RecordingCrossPromotionDisplay final : ICrossPromotionDisplay {
    bool TryShowCrossPromotionAmbient(Engine::Transform*) override { return true; }
    bool TryShowCrossPromotionAmbient(Engine::Component*) override { return true; }
    // Answers that no promotion was shown. The callback is neither run nor kept, only its presence
    // is noted, so the caller has to carry on by itself.
    bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) override {
        Journal::Add(std::string("CrossPromotionDisplay.TryShowBootPromotionInterstitial(") +
                     (onFinish ? "callback" : "no callback") + ")");
        return false;
    }
};

// A factory table whose every entry builds a recording stand-in and notes it.
inline ZBCore::ServiceFactories RecordingFactories() {
    // The factories capture nothing, so the table can be copied or outlive this function. Each
    // adds its line before it creates the object, which puts the line ahead of anything the new
    // service notes.
    ZBCore::ServiceFactories f;
    f.buildClientABTestSystem = [](Engine::Component* del) {
        Journal::Add("build ClientABTestSystem(" + NameOf(del) + ")");
        return std::make_unique<RecordingClientAB>();
    };
    f.buildServer = [](Engine::Component* del) {
        Journal::Add("build Server(" + NameOf(del) + ")");
        return MakeJournaled<TestSupport::FakeServer>("Server");
    };
    // The server and the test system arrive as references and cannot be null; the device settings
    // are a pointer, so the line says whether they were there.
    f.buildPlayerHandler = [](IServer&, ZBCore::Utils::DeviceSettingsManager* device,
                              IClientABTestSystem&) {
        Journal::Add(std::string("build PlayerHandler(") + (device ? "device settings" : "none") +
                     ")");
        return std::make_unique<RecordingPlayerHandler>();
    };
    f.buildGameSettingsManager = [](Engine::Component* del) {
        Journal::Add("build GameSettingsManager(" + NameOf(del) + ")");
        return MakeJournaled<TestSupport::HeldSettings>("GameSettingsManager");
    };
    // Handler and manager are two objects of the same recording type. The different service names
    // keep their lines apart.
    f.makeAnalyticsHandler = [] {
        Journal::Add("make AnalyticsHandler");
        return MakeJournaled<TestSupport::RecordingAnalytics>("AnalyticsHandler");
    };
    f.makeAnalyticsManager = [] {
        Journal::Add("make AnalyticsManager");
        return MakeJournaled<TestSupport::RecordingAnalytics>("AnalyticsManager");
    };
    f.buildGDPRManager = [](Engine::Component* del) {
        Journal::Add("build GDPRManager(" + NameOf(del) + ")");
        return std::make_unique<RecordingGDPR>();
    };
    f.makeAttributionManager = [] {
        Journal::Add("make AttributionManager");
        return std::make_unique<RecordingAttribution>();
    };
    // Unlike its neighbours this returns a plain pointer: the component belongs to the scene
    // object it is added to, so the caller must not delete it.
    f.addAdsManager = [](Engine::GameObject& object) -> IAdsManager* {
        Journal::Add("add AdsManager(" + object.name() + ")");
        return object.AddComponent<RecordingAds>();
    };
    f.buildXPromoManager = [](IServer* server) {
        Journal::Add(std::string("build XPromoManager(") + (server ? "server" : "none") + ")");
        return std::make_unique<RecordingXPromo>();
    };
    // A step apart from adding the component, because it takes the cross-promotion manager, which
    // has a factory of its own. A manager that is present is written as "bid manager". The ads
    // object itself is left untouched.
    f.initialiseAdsManager = [](IAdsManager&, Engine::Component* del, IXPromoManager* xPromo) {
        Journal::Add("AdsManager.Initialise(" + NameOf(del) + ", " +
                     (xPromo ? "bid manager" : "none") + ")");
    };
    f.buildCrossPromotionManager = [] {
        Journal::Add("build CrossPromotionManager");
        return std::make_unique<RecordingCrossPromotionManager>();
    };
    // Takes the manager by reference, so buildCrossPromotionManager has to have run before this.
    f.buildCrossPromotionDisplay = [](Engine::Component* del, ICrossPromotionManager&) {
        Journal::Add("build CrossPromotionDisplay(" + NameOf(del) + ")");
        return std::make_unique<RecordingCrossPromotionDisplay>();
    };
    f.makeMarketManager = [] {
        Journal::Add("make MarketManager");
        return std::make_unique<RecordingMarket>();
    };
    // Asks the facade at the moment of the call, so the line shows whether the market was already
    // reachable through it when its initialisation began.
    f.initialiseMarketManager = [](IMarketManager&, Engine::Component* del) {
        Journal::Add("MarketManager.Initialise(" + NameOf(del) + ", store access " +
                     (ZBCore::Ziroduzi::Market() ? "present" : "absent") + ")");
    };
    f.buildRatingsManager = [](Engine::Component* del) {
        Journal::Add("build RatingsManager(" + NameOf(del) + ")");
        return std::make_unique<RecordingRatings>();
    };
    return f;
}

}  // namespace CoreTest
