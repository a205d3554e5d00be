// The store's and the promotions' request families against the stand-in backend: each fetch
// reaches its delegate with typed records (nested lists, maps and records filled), each request
// is described exactly (method, path, flags, searches, group, time-out, arguments), and the
// journal upload carries its exact arguments on the wire.

#include "tests/server/ServerTestSupport.h"

#include "core/Ziroduzi/ServerAccess.h"
#include "server/HTTP/Request.h"
#include "server/JSON.h"
#include "server/Requests/Bank.h"
#include "server/Requests/BankServer.h"
#include "server/Requests/CrossPromotionAd.h"
#include "server/Requests/CrossPromotionLocationExtension.h"
#include "server/Requests/CrossPromotionLocationInfo.h"
#include "server/Requests/CrossPromotionRequest.h"
#include "server/Requests/CrossPromotionServer.h"
#include "server/Requests/Currency.h"
#include "server/Requests/Economy.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryCategory.h"
#include "server/Requests/InventoryExtensions.h"
#include "server/Requests/InventoryGroup.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/InventoryServer.h"
#include "server/Requests/ItemRarity.h"
#include "server/Requests/MutationHistoryData.h"
#include "server/Requests/PartialOnlineData.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductExtensions.h"
#include "server/Requests/ProductRequests.h"
#include "server/Requests/ProductServer.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "server/Requests/XPromoCampaignExtensions.h"
#include "server/Requests/XPromoCreative.h"
#include "server/Requests/XPromoCreativeExtensions.h"
#include "server/Requests/XPromoRequest.h"
#include "server/Requests/XPromoServer.h"
#include "server/Requests/XPromoStruct.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <typeindex>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
namespace R = ZBServer::Requests;

// JsonEncode can come back empty, so a value that can't be encoded turns into a fixed text. The
// comparisons then fail with a readable mismatch instead of touching an empty optional.
std::string Encode(const JsonValue& value) {
    return JSON::JsonEncode(value).value_or("(unencodable)");
}

// Records what reached each delegate operation; the data is read while the answer is at hand.
struct StoreDelegates final : R::BankServer::IDelegate,
                              R::InventoryServer::IDelegate,
                              R::ProductServer::IDelegate {
    // One entry per callback, in order of arrival. The tests wait on this list and compare it, so
    // a new callback must push its own name here or a wait on it would never end.
    std::vector<std::string> calls;
    std::shared_ptr<R::Bank> bank;
    std::vector<std::shared_ptr<R::Currency>> currencies;
    std::vector<std::shared_ptr<R::InventoryItem>> items;
    std::vector<std::shared_ptr<R::InventoryGroup>> groups;
    std::vector<std::shared_ptr<R::InventoryCategory>> categories;
    std::vector<std::shared_ptr<R::ItemRarity>> rarities;
    std::shared_ptr<R::Inventory> inventory;
    std::vector<std::shared_ptr<R::Product>> products;
    std::vector<std::shared_ptr<R::ProductCategory>> productCategories;
    std::vector<std::shared_ptr<R::ProductSpecialOffer>> offers;

    // The player has one bank, so hit 0 is the whole answer. The shared pointer is kept so the
    // test can look at the record after the handler is gone.
    void GetBankSuccess(ResponseObjectHandler& handler) override {
        calls.push_back("GetBankSuccess");
        bank = handler.GetHitFromIndex<R::Bank>(0);
    }
    // The cache callbacks log their name and leave the typed fields alone, so what the tests
    // inspect is what the success callback stored.
    void GetBankCacheSuccess(ResponseObjectHandler&) override {
        calls.push_back("GetBankCacheSuccess");
    }
    void GetBankFail() override { calls.push_back("GetBankFail"); }
    // Currencies arrive as a finished list, without a handler, and have no cache callback. A
    // cached list therefore comes through here as well, which is why a second request logs this
    // name twice.
    void GetCurrenciesSuccess(const std::vector<std::shared_ptr<R::Currency>>& list) override {
        calls.push_back("GetCurrenciesSuccess");
        currencies = list;
    }
    void GetCurrenciesFail() override { calls.push_back("GetCurrenciesFail"); }

    void InventorySuccess(ResponseObjectHandler& handler) override {
        calls.push_back("InventorySuccess");
        inventory = handler.GetHitFromIndex<R::Inventory>(0);
    }
    void InventoryCacheSuccess(ResponseObjectHandler&) override {
        calls.push_back("InventoryCacheSuccess");
    }
    void FailedInventory() override { calls.push_back("FailedInventory"); }
    // The four lists come in one call: the items are the hits, and groups, categories and rarities
    // are the helper types the GetInventoryItems request names.
    void SetInventoryItems(const std::vector<std::shared_ptr<R::InventoryItem>>& i,
                           const std::vector<std::shared_ptr<R::InventoryGroup>>& g,
                           const std::vector<std::shared_ptr<R::InventoryCategory>>& c,
                           const std::vector<std::shared_ptr<R::ItemRarity>>& r) override {
        calls.push_back("SetInventoryItems");
        items = i;
        groups = g;
        categories = c;
        rarities = r;
    }
    void FailedInventoryItems() override { calls.push_back("FailedInventoryItems"); }

    void GetProductsSuccess(ResponseObjectHandler& handler) override {
        calls.push_back("GetProductsSuccess");
        // Emptied first so that a second answer replaces the catalogue instead of doubling it, say
        // from 12 entries to 24. Each hit is stored even if null, so an index here equals the
        // index in the answer.
        products.clear();
        for (int i = 0; i < handler.GetNumHits(); ++i)
            products.push_back(handler.GetHitFromIndex<R::Product>(i));
        // Both lists come from the answer's helper objects. The offers are read this way although
        // the request's helper cache search names just the categories, as the GetProducts case
        // below shows.
        productCategories = handler.GetHelperObjects<R::ProductCategory>();
        offers = handler.GetHelperObjects<R::ProductSpecialOffer>();
    }
    void GetProductsCacheSuccess(ResponseObjectHandler&) override {
        calls.push_back("GetProductsCacheSuccess");
    }
    void GetProductsFail() override { calls.push_back("GetProductsFail"); }

    // The result also serves as a condition in the waits: zero means the callback has not come
    // yet, and an exact number tells a cached answer from the server's later one.
    std::size_t Count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }
};

// Unlike the product list above, these vectors are appended to and not emptied, so a test that
// checks sizes needs its own instance and a single fetch.
struct PromotionDelegates final : R::CrossPromotionServer::IDelegate, R::XPromoServer::IDelegate {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<R::CrossPromotionAd>> ads;
    // Runs parallel to ads: entry i is the location of ad i, or null when the ad is null or names
    // no location.
    std::vector<std::shared_ptr<R::CrossPromotionLocationInfo>> adLocations;  // by ad
    std::vector<std::shared_ptr<R::XPromoCreative>> creatives;
    std::shared_ptr<R::XPromoStruct> structure;

    void GetCrossPromotionSuccess(ResponseObjectHandler& handler) override {
        calls.push_back("GetCrossPromotionSuccess");
        for (int i = 0; i < handler.GetNumHits(); ++i) {
            auto ad = handler.GetHitFromIndex<R::CrossPromotionAd>(i);
            ads.push_back(ad);
            // An entry is pushed in either case, null included. Skipping the ads without a
            // location would shift the later ones and pair them with the wrong ad.
            adLocations.push_back(
                ad && ad->locationId
                    ? handler.GetHelperObject<R::CrossPromotionLocationInfo>(*ad->locationId)
                    : nullptr);
        }
    }
    void GetCrossPromotionCache(ResponseObjectHandler&) override {
        calls.push_back("GetCrossPromotionCache");
    }
    void GetCrossPromotionFailed() override { calls.push_back("GetCrossPromotionFailed"); }

    void GetXPromoFromServerSuccess(ResponseObjectHandler& handler) override {
        calls.push_back("GetXPromoFromServerSuccess");
        for (int i = 0; i < handler.GetNumHits(); ++i)
            creatives.push_back(handler.GetHitFromIndex<R::XPromoCreative>(i));
        // Asked for by type alone, without an id, because the answer carries one structure for the
        // whole set of creatives.
        structure = handler.GetHelperObject<R::XPromoStruct>();
    }
    void GetXPromoCacheFromServer(ResponseObjectHandler&) override {
        calls.push_back("GetXPromoCacheFromServer");
    }
    void GetXPromoFromServerFail() override { calls.push_back("GetXPromoFromServerFail"); }
};

// A client with the player, reached through the facade's server access as the families reach
// it; the record types are the client's own (the fixture's test bank is dropped).
class RecordFamiliesTest : public BackendClientFixture {
protected:
    // The order matters. The factory is reset after the base set-up and before the client is made,
    // and the facade comes last because it takes the raw pointer of the server MakeServer creates.
    // The two null arguments are the A/B test system and the player handler, which these tests do
    // not use.
    void SetUp() override {
        BackendClientFixture::SetUp();
        ZBServer::ServerObjectFactory::Reset();
        MakeServer();
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(m_server.get(), nullptr, nullptr);
    }
    // The facade is reset first, while the fixture still stands, so it does not keep a raw server
    // pointer past the base tear-down.
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        BackendClientFixture::TearDown();
    }

    // The list is taken by reference because the callbacks add to it while RunUntil is running. A
    // copy would stay as it was at the call and the wait could not succeed.
    bool RunUntilCalled(const std::vector<std::string>& calls, const std::string& call) {
        return RunUntil([&] { return std::count(calls.begin(), calls.end(), call) > 0; });
    }
};

// Covers both ways an answer can arrive: the first round can come just from the server, the second
// comes from the cache at once and then from the server again.
TEST_F(RecordFamiliesTest, BankAndCurrenciesArriveTyped) {
    StoreDelegates store;
    R::BankServer bankServer(&store);
    // The argument is the cache time-out that ends up on the queue item, as the GetBank case below
    // shows with 250.
    bankServer.GetBank(0);
    bankServer.GetCurrencies();
    ASSERT_TRUE(RunUntil(
        [&] { return store.Count("GetBankSuccess") && store.Count("GetCurrenciesSuccess"); }));
    // The two requests are independent, so their answers may come in either order, but each must
    // come exactly once and nothing else may be logged.
    EXPECT_THAT(store.calls, UnorderedElementsAre("GetBankSuccess", "GetCurrenciesSuccess"));

    ASSERT_NE(store.bank, nullptr);
    EXPECT_EQ(store.bank->objectType, "bank");
    // The balances are a map sorted by key, so coins come before gems. A currency the player has
    // none of is still listed, with 0.
    EXPECT_THAT(store.bank->balances, ElementsAre(Pair("coins", 100), Pair("gems", 0)));

    ASSERT_EQ(store.currencies.size(), 2u);
    // Checked before the references below are bound, since a record that failed to parse would
    // show up as a null entry.
    ASSERT_TRUE(store.currencies[0] && store.currencies[1]);
    const R::Currency& coins = *store.currencies[0];
    const R::Currency& gems = *store.currencies[1];
    EXPECT_EQ(coins.code, "coins");
    EXPECT_EQ(coins.plural, "Coins");
    EXPECT_EQ(coins.giftedAtRegistration, 100);
    EXPECT_FALSE(coins.purchaseRules) << "an empty rule list leaves the field none";
    ASSERT_TRUE(gems.purchaseRules);
    ASSERT_EQ(gems.purchaseRules->size(), 1u);
    const R::PurchaseRule& rule = *gems.purchaseRules->front();
    EXPECT_EQ(rule.productCode, "coins_large");
    EXPECT_EQ(rule.multiplier, 2);
    EXPECT_EQ(rule.quantity, 5);
    EXPECT_FALSE(rule.objectID) << "a rule carries no document keys";

    // Asked again: the bank's cached copy has an operation of its own, the currencies' not.
    store.calls.clear();
    // The cached answers are delivered inside these two calls, before the client is run again.
    // That is why the next check needs no wait and can insist on the order.
    bankServer.GetBank(0);
    bankServer.GetCurrencies();
    EXPECT_THAT(store.calls, ElementsAre("GetBankCacheSuccess", "GetCurrenciesSuccess"));
    // The list was cleared, so the bank's success can only be the server's. The currencies already
    // have one entry from the cache, so the wait needs a count of 2; a plain non-zero test would
    // end at once.
    ASSERT_TRUE(RunUntil(
        [&] { return store.Count("GetBankSuccess") && store.Count("GetCurrenciesSuccess") == 2; }));
}

// Two requests of one service are in flight together: the catalogue, which is the same for
// everyone, and the inventory, which belongs to the player. The wait needs both before anything is
// read.
TEST_F(RecordFamiliesTest, InventoryCatalogueAndInventoryArriveTyped) {
    StoreDelegates store;
    R::InventoryServer inventoryServer(&store);
    inventoryServer.GetInventoryItems(0);
    inventoryServer.GetInventory(0);
    ASSERT_TRUE(RunUntil(
        [&] { return store.Count("SetInventoryItems") && store.Count("InventorySuccess"); }));

    ASSERT_EQ(store.items.size(), 10u);
    ASSERT_NE(store.items[0], nullptr);
    // The first item is checked field by field. Note the two namings: code and clientID are the
    // bare "wheels_1", while category, group and rarity are references by full record id.
    const R::InventoryItem& wheels = *store.items[0];
    EXPECT_EQ(wheels.code, "wheels_1");
    EXPECT_EQ(wheels.clientID, "wheels_1");
    EXPECT_EQ(wheels.categoryID, "item_category_wheels");
    EXPECT_EQ(wheels.groupId, "item_group_car_upgrades");
    EXPECT_EQ(wheels.itemRarityID, "item_rarity_common");
    EXPECT_EQ(wheels.maxQuantity, 1);
    EXPECT_FALSE(wheels.consumable);
    // Found by its code and not by position, so the check survives a reordered catalogue. Null
    // entries are skipped before the code is read.
    const auto body = std::find_if(store.items.begin(), store.items.end(),
                                   [](const auto& item) { return item && item->code == "body_2"; });
    ASSERT_NE(body, store.items.end());
    ASSERT_TRUE((*body)->purchaseRules);
    EXPECT_EQ((*body)->purchaseRules->front()->productCode, "product_body_2");

    ASSERT_EQ(store.groups.size(), 1u);
    EXPECT_EQ(store.groups[0]->code, "car_upgrades");
    EXPECT_FALSE(store.groups[0]->consumable);
    EXPECT_EQ(store.categories.size(), 5u);
    ASSERT_EQ(store.rarities.size(), 2u);
    // The rarities are matched by code as well, so their order in the answer does not matter.
    for (const auto& rarity : store.rarities) {
        if (rarity->code == "common") {
            EXPECT_FLOAT_EQ(rarity->weight, 0.8f);
            EXPECT_EQ(rarity->payback, 10);
        }
    }

    ASSERT_NE(store.inventory, nullptr);
    EXPECT_EQ(store.inventory->objectType, "base_inventory");
    // The record must belong to the fixture's player, which shows that the request was made in
    // that player's name.
    EXPECT_EQ(store.inventory->playerID, m_player.id);
    // A player who has bought nothing gets a balance of 0 from the helper. The journal test below
    // raises the same item to 1.
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(store.inventory.get(), "wheels_1"),
              0);
}

TEST_F(RecordFamiliesTest, ProductCatalogueArrivesWithCostsSideEffectsAndOffers) {
    StoreDelegates store;
    R::ProductServer productServer(&store);
    productServer.GetProducts(0);
    ASSERT_TRUE(RunUntil([&] { return store.Count("GetProductsSuccess") > 0; }));

    // Products are the hits; the categories and the offers checked further down are the helper
    // objects of the same answer.
    ASSERT_EQ(store.products.size(), 12u);
    ASSERT_NE(store.products[0], nullptr);
    const R::Product& wheels = *store.products[0];
    EXPECT_EQ(wheels.code, "product_wheels_1");
    EXPECT_EQ(wheels.category, "product_category_car_upgrades");
    EXPECT_EQ(wheels.subcategory, "wheels");
    EXPECT_TRUE(wheels.active);
    ASSERT_TRUE(wheels.costs);
    EXPECT_EQ(wheels.costs->front()->value, 250);
    EXPECT_EQ(wheels.costs->front()->relatedObjectType, "currency");
    // The helpers must agree with the raw records: the first cost has the value 250, so GetCost
    // gives 250, and its currency is reported by the code "coins".
    EXPECT_EQ(R::ProductExtensions::GetCost(&wheels), 250);
    EXPECT_EQ(R::ProductExtensions::GetCostCurrency(&wheels), "coins");
    // The helper gives the item's code, "wheels_1", while the side effect behind it holds the
    // record id, "item_wheels_1". Code that looks up an inventory balance needs the former.
    EXPECT_THAT(R::ProductExtensions::GetInventoryItemCodes(&wheels), ElementsAre("wheels_1"));
    ASSERT_TRUE(wheels.sideEffects);
    EXPECT_EQ(wheels.sideEffects->front()->relatedObjectID, "item_wheels_1");
    ASSERT_NE(wheels.extraData, nullptr);
    EXPECT_EQ(wheels.extraData->rewardVideoRequirement, 0);
    ASSERT_NE(wheels.descriptions, nullptr);
    EXPECT_EQ(wheels.descriptions->description1, "Wheels 1");
    EXPECT_FALSE(wheels.localizedPrice);

    // The coin packs are sold through the store: no cost list at all.
    const auto pack = std::find_if(store.products.begin(), store.products.end(),
                                   [](const auto& p) { return p && p->code == "coins_large"; });
    ASSERT_NE(pack, store.products.end());
    EXPECT_FALSE((*pack)->costs);
    // Without a cost list the helper answers -1, which callers can tell from a price of 0.
    EXPECT_EQ(R::ProductExtensions::GetCost(pack->get()), -1);

    EXPECT_EQ(store.productCategories.size(), 2u);
    ASSERT_EQ(store.offers.size(), 1u);
    const R::ProductSpecialOffer& offer = *store.offers[0];
    EXPECT_EQ(offer.productCode, "coins_large");
    EXPECT_EQ(offer.oldProductCode, "coins_small");
    // The lists of an offer are optional, so each is asserted before it is dereferenced. A failed
    // ASSERT ends the test there instead of crashing the run.
    ASSERT_TRUE(offer.locations);
    EXPECT_THAT(*offer.locations, ElementsAre("home", "level_complete"));
    ASSERT_TRUE(offer.triggers);
    ASSERT_EQ(offer.triggers->size(), 2u);
    EXPECT_EQ((*offer.triggers)[1]->conditionType, "time_since_install");
    EXPECT_EQ((*offer.triggers)[1]->value, 600000);
    EXPECT_EQ(offer.repeatCount, 2);
    EXPECT_EQ(offer.cooldownTimer, 86400000);
    EXPECT_EQ(offer.cooldownBoots, 1);
}

// Ads and locations are separate records in one answer; the delegate joins them through each ad's
// locationId, and the indexes below rely on that pairing.
TEST_F(RecordFamiliesTest, PromotionAdsComeWithTheirLocations) {
    PromotionDelegates promotion;
    R::CrossPromotionServer crossPromotionServer(&promotion);
    crossPromotionServer.GetCrossPromotion(0);
    ASSERT_TRUE(RunUntilCalled(promotion.calls, "GetCrossPromotionSuccess"));

    ASSERT_EQ(promotion.ads.size(), 6u);
    ASSERT_NE(promotion.ads[0], nullptr);
    const R::CrossPromotionAd& ambient = *promotion.ads[0];
    EXPECT_EQ(ambient.name, "ambient_city_racer");
    EXPECT_EQ(ambient.loopCount, 1);
    // The video is a file of the stand-in itself, at the address it serves from.
    EXPECT_THAT(ambient.videoUrl.value_or(""),
                ::testing::MatchesRegex("https?://[^/]+:[0-9]+/files/city_racer\\.mp4"));
    EXPECT_EQ(ambient.timer, 8000);
    EXPECT_EQ(ambient.actionUrl, "https://example.com/city-racer");
    // An ad can be deliberately empty. It still counts as a hit and keeps its place among the six.
    EXPECT_EQ(promotion.ads[1]->status, R::CrossPromotionAd::STATUS_EMPTY);

    ASSERT_NE(promotion.adLocations[0], nullptr);
    EXPECT_EQ(promotion.adLocations[0]->name, "Ambient");
    EXPECT_TRUE(promotion.adLocations[0]->mute);
    // Index 3 here is the location of the fourth ad, not the fourth location, because the list
    // follows the ads.
    ASSERT_NE(promotion.adLocations[3], nullptr);
    const R::CrossPromotionLocationInfo* boot = promotion.adLocations[3].get();
    EXPECT_EQ(boot->name, "Boot");
    using Extension = R::CrossPromotionLocationExtension;
    // The last argument is the value to use when the parameter is missing. Getting 1 with a
    // default of 0 shows that bootsBetween was really read, and loopList does the same with true
    // against false.
    EXPECT_EQ(Extension::GetParam<std::int32_t>(boot, "bootsBetween", 0), 1);
    EXPECT_EQ(Extension::GetParam<std::int32_t>(boot, "coolDown", 0), 0);
    EXPECT_TRUE(Extension::GetParam<bool>(boot, "loopList", false));
    // The location has no such parameter, so the default comes back. It is 7 and not 0 so that it
    // can't be mistaken for an empty value.
    EXPECT_EQ(Extension::GetParam<std::int32_t>(boot, "adsBetween", 7), 7);
}

TEST_F(RecordFamiliesTest, PromotionCreativesComeWithTheirCampaignStructure) {
    PromotionDelegates promotion;
    R::XPromoServer xPromoServer(&promotion);
    // The version is sent to the backend as the zembra_sdk_version argument; the GetXPromo case
    // below shows the full list.
    xPromoServer.GetXPromo("4.7.1");
    ASSERT_TRUE(RunUntilCalled(promotion.calls, "GetXPromoFromServerSuccess"));

    ASSERT_EQ(promotion.creatives.size(), 6u);
    ASSERT_NE(promotion.creatives[0], nullptr);
    const R::XPromoCreative& interstitial = *promotion.creatives[0];
    using Creative = R::XPromoCreativeExtensions;
    // The extension functions turn the record's raw fields into the constants callers compare
    // with, so these checks cover the translation as well as the parsing.
    EXPECT_EQ(Creative::GetAdType(interstitial), Creative::INTERSTITIAL);
    EXPECT_EQ(Creative::GetOrientation(interstitial), Creative::PORTRAIT);
    ASSERT_TRUE(interstitial.stages);
    ASSERT_EQ(interstitial.stages->size(), 2u);
    const R::XPromoCreative::Stage& page = *interstitial.stages->front();
    EXPECT_EQ(Creative::GetAssetType(page), Creative::HTML5);
    // Each stage has several timers, looked up by kind: on this page SKIP gives 5000 and DURATION
    // gives 15000.
    EXPECT_EQ(Creative::GetTimerValue(page, Creative::SKIP), 5000);
    EXPECT_EQ(Creative::GetTimerValue(page, Creative::DURATION), 15000);
    EXPECT_EQ(Creative::GetAdType(*promotion.creatives[1]), Creative::REWARD);

    ASSERT_NE(promotion.structure, nullptr);
    EXPECT_EQ(promotion.structure->maxImpressionsPerSession, 2);
    EXPECT_EQ(promotion.structure->cooldownMs, 300000);
    // Both lists are optional and are dereferenced just below, so they are asserted together
    // first.
    ASSERT_TRUE(promotion.structure->orderedCampaigns && promotion.structure->weightedCampaigns);
    const R::XPromoCampaign& ordered = *promotion.structure->orderedCampaigns->front();
    const R::XPromoCampaign& weighted = *promotion.structure->weightedCampaigns->front();
    EXPECT_EQ(ordered.creativeID, "xpromo_creative_city_racer_int");
    EXPECT_FLOAT_EQ(ordered.bid, 0.05f);
    // The type is worked out from the campaign itself, not from the list it was found in: the
    // first ordered one gives ORDERED, the first weighted one TESTING.
    EXPECT_EQ(R::XPromoCampaignExtensions::GetCampaignType(ordered),
              R::XPromoCampaignExtensions::ORDERED);
    EXPECT_EQ(R::XPromoCampaignExtensions::GetCampaignType(weighted),
              R::XPromoCampaignExtensions::TESTING);
    EXPECT_FLOAT_EQ(weighted.probability, 0.5f);
}

TEST_F(RecordFamiliesTest, OnlyThePromotionQueryStaysOutOfTheCacheFile) {
    PromotionDelegates promotion;
    R::XPromoServer xPromoServer(&promotion);
    R::CrossPromotionServer crossPromotionServer(&promotion);
    xPromoServer.GetXPromo("4.7.1");
    crossPromotionServer.GetCrossPromotion(0);
    // Both answers must be in before the snapshot is built. Otherwise a missing creative could
    // simply mean that its answer had not arrived yet.
    ASSERT_TRUE(RunUntil([&] {
        return std::count(promotion.calls.begin(), promotion.calls.end(),
                          "GetXPromoFromServerSuccess") &&
               std::count(promotion.calls.begin(), promotion.calls.end(),
                          "GetCrossPromotionSuccess");
    }));
    // The snapshot is reduced to a set of record types, so six ads leave one entry. A record
    // without a type goes in as the empty text.
    std::set<std::string> written;
    for (const auto& [id, record] : m_server->GetServerCache().BuildSnapshot().cacheObjects)
        written.insert(record->objectType.value_or(""));
    // Both the hits and their helper records must be there, since a cached ad is of little use
    // without its location.
    EXPECT_TRUE(written.count("cross_promotion_ad") && written.count("cross_promotion_location"));
    // The or inside the negation means that neither type may appear; finding one of them is enough
    // to fail.
    EXPECT_FALSE(written.count("xpromo_creative") || written.count("xpromo_struct"));
}

TEST_F(RecordFamiliesTest, TheJournalUploadCarriesItsExactArguments) {
    std::vector<std::string> bodies;
    // Requests that are not POST or carry no body are passed over, and the body is copied into a
    // string so it can be decoded after the request is gone. The count checked below then also
    // shows that the journal was sent once.
    m_server->SetResponseInterceptor([&](HTTP::Request& request) {
        if (request.method == "POST" && request.m_bodyRaw)
            bodies.emplace_back(request.m_bodyRaw->begin(), request.m_bodyRaw->end());
    });
    using Mutation = R::PartialOnlineData::Mutation;
    // The object type decides the name of the last field: BANK writes "coins" as currency_code,
    // INVENTORY writes "wheels_1" as item_code. The first entry thus becomes index 7 with object
    // type "bank" and amount -50. The second has no description, which is sent as null and not
    // left out.
    const R::PartialOnlineData::PartialOnlineDataOptions options(
        {Mutation{7, -50, "transaction", "upgrade wheels", Mutation::BANK, "coins"},
         Mutation{8, 1, "transaction", std::nullopt, Mutation::INVENTORY, "wheels_1"}},
        std::vector<std::string>{"bank", "base_inventory"});
    // Starts below the smallest index the wait accepts, so 0 or more means that the history record
    // has arrived.
    std::int32_t acknowledged = -1;
    std::map<std::string, std::int32_t> bankBalances;
    std::map<std::string, std::int32_t> inventoryBalances;
    R::PartialOnlineData::SendPartialOnlineData(
        options, m_callbacks.Error("journal"), [&](ResponseObjectHandler& answer) {
            // Each record is looked up by its own type and may be missing. The locals then keep
            // their starting values, and the checks at the end fail on a plain number instead of a
            // null pointer.
            if (auto history = answer.GetHitFromIndex<R::MutationHistoryData>(0))
                acknowledged = history->currentMutationIndex;
            if (auto bank = answer.GetHelperObject<R::Bank>()) bankBalances = bank->balances;
            if (auto inventory = answer.GetHelperObject<R::Inventory>())
                inventoryBalances = inventory->balances;
        });
    // The error callback ends the wait too, so a refused upload does not have to run into the time
    // limit.
    ASSERT_TRUE(RunUntil([&] { return acknowledged >= 0 || Answered("journal"); }));

    // On the wire: the signed request data's arguments, in this order.
    ASSERT_EQ(bodies.size(), 1u);
    // Decoded twice: the body is a JSON table, and its request_data field is a string that holds
    // JSON of its own.
    const JsonValue body = JSON::JsonDecode(bodies[0]);
    ASSERT_TRUE(body.IsTable());
    const JsonValue requestData = JSON::JsonDecode(body.AsTable()->GetString("request_data"));
    ASSERT_TRUE(requestData.IsTable());
    const JsonValue* args = requestData.AsTable()->Find("args");
    ASSERT_NE(args, nullptr);
    // Compared as text because the order of the keys is part of what is checked; comparing tables
    // would not show a changed order. The leading limit and sort_by are the defaults that the
    // plain requests send too.
    EXPECT_EQ(Encode(*args),
              R"({"limit":1000, "sort_by":"new", "queue":[{"mutation_index":7, )"
              R"("object_type":"bank", "parameters":{"type":"transaction", "amount":-50, )"
              R"("description":"upgrade wheels", "currency_code":"coins"}}, )"
              R"({"mutation_index":8, "object_type":"base_inventory", )"
              R"("parameters":{"type":"transaction", "amount":1, "description":null, )"
              R"("item_code":"wheels_1"}}], "returned_object_types":["bank", "base_inventory"]})");

    // The backend applied both and sent the player's records back.
    EXPECT_EQ(acknowledged, 8);
    // The bank starts at 100 coins and the upload takes 50, leaving 50. The wheels go from 0 to 1,
    // and the index acknowledged is that of the last entry, 8.
    EXPECT_EQ(bankBalances["coins"], 50);
    EXPECT_EQ(inventoryBalances["wheels_1"], 1);
}

// How each family's request goes into the queue.
struct RequestCase {
    // Also becomes the last part of the test's name, so it must be unique among the cases and
    // consist of letters, digits and underscores.
    const char* name;
    // Queues the request (a service made for it goes at once: its answer is dropped).
    std::function<void()> queue;
    const char* method;
    const char* endpoint;
    bool cacheToDisk;
    bool ignoreFreeze;
    // Empty when the request searches the cache for no hit type; the test then expects the
    // request's own search to be empty as well.
    std::optional<std::type_index> hit;
    // The order counts, since the test compares whole vectors.
    std::vector<std::type_index> helpers;
    std::string group;  // the options' group id
    std::int64_t cacheTimeout;
    // The encoded arguments, compared as text, so the order of the keys and the spacing must match
    // the encoder's output.
    const char* args;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages.
// Without it a failed case would be shown as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestDescriptionTest : public RecordFamiliesTest,
                               public ::testing::WithParamInterface<RequestCase> {};

// Works in two steps: the queue item is checked as it stands right after the call, before the
// client has run, and then the client runs until that item is finished.
TEST_P(RequestDescriptionTest, IsQueuedExactly) {
    const RequestCase& c = GetParam();
    c.queue();
    ASSERT_EQ(m_server->GetRequestQueue().size(), 1u);
    // A copy of the shared pointer, not a reference into the queue, so the item and the request
    // inside it stay valid while the client works through the queue at the end.
    const std::shared_ptr<ZBServer::QueueItem> item = m_server->GetRequestQueue().begin()->second;
    ASSERT_NE(item, nullptr);
    const Request& request = *item->request;
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.endpoint, c.endpoint);
    EXPECT_EQ(item->uri, m_service.BaseUrl() + c.endpoint);
    // With no object and no action set, nothing is added to the path: the address is the base
    // address followed by the endpoint.
    EXPECT_TRUE(request.uriObject.empty() && request.action.empty());
    EXPECT_EQ(request.cacheToDisk, c.cacheToDisk);
    EXPECT_EQ(request.ignoreFrozenRequestsFlag, c.ignoreFreeze);
    EXPECT_FALSE(request.retryRequestFromDisk);
    EXPECT_FALSE(request.forceDoRequest);
    EXPECT_TRUE(request.cacheObjectIDs.empty());
    // Asserted so that the block below, which looks at the expected type, can dereference the
    // request's search.
    ASSERT_EQ(request.hitCacheSearch.has_value(), c.hit.has_value());
    if (c.hit) {
        EXPECT_EQ(request.hitCacheSearch->type, *c.hit);
        EXPECT_FALSE(request.hitCacheSearch->includeInServerResponse);
    }
    std::vector<std::type_index> helpers;
    for (const auto& search : request.helperCacheSearch)
        helpers.push_back(search.type);
    EXPECT_EQ(helpers, c.helpers);
    // One request has exactly one set of callbacks here; entry 0 is read next.
    ASSERT_EQ(item->callbacks.size(), 1u);
    EXPECT_EQ(item->callbacks[0].group, c.group);
    // A cache callback belongs to the GET requests and must be absent on the POST. The std::string
    // is needed because comparing two char pointers would compare addresses, not text.
    EXPECT_EQ(static_cast<bool>(item->callbacks[0].cache), c.method == std::string("GET"));
    EXPECT_EQ(item->cacheTimeout, c.cacheTimeout);
    // Callers name no time-out: the client's deadline holds.
    EXPECT_EQ(item->responseTimeout,
              static_cast<float>(ZBServer::ServerBuildSettings::RequestDeadline()));
    EXPECT_EQ(Encode(JsonValue(request.requestData.args)), c.args);

    // And the stand-in answers it.
    ASSERT_TRUE(RunUntil([&] { return item->status == QueueStatus::FINISHED; }));
}

// These two live at namespace scope because the lambdas in the table capture nothing and the
// services need a delegate that exists when a case runs. What they collect carries over from case
// to case, and no check reads it.
StoreDelegates g_store;
PromotionDelegates g_promotion;

// The arguments a request sends when its family adds none. They also open the longer lists of
// GetXPromo and SendPartialOnlineData.
const char* const PLAIN_ARGS = R"({"limit":1000, "sort_by":"new"})";

// One test per case, named for example Families/RequestDescriptionTest.IsQueuedExactly/GetBank.
// The fields of each case must be given in the order the struct declares them, as designated
// initialisers require.
INSTANTIATE_TEST_SUITE_P(
    Families, RequestDescriptionTest,
    ::testing::Values(
        RequestCase{.name = "GetBank",
                    .queue =
                        [] {
                            // The service is local to the lambda and gone when it returns, while
                            // the queued request stays. Its group is the service's name with a 0
                            // added.
                            R::BankServer service(&g_store);
                            service.GetBank(250);
                        },
                    .method = "GET",
                    .endpoint = "bank",
                    .cacheToDisk = true,
                    .ignoreFreeze = true,
                    .hit = typeid(R::Bank),
                    .helpers = {typeid(R::Bank)},
                    .group = "ZBServer.Requests.BankServer0",
                    .cacheTimeout = 250,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetCurrencies",
                    .queue =
                        [] {
                            R::BankServer service(&g_store);
                            // Takes no time-out and sets no group, so the expected values are 0
                            // and the empty text, unlike the bank request of the same service.
                            service.GetCurrencies();
                        },
                    .method = "GET",
                    .endpoint = "currencies",
                    .cacheToDisk = true,
                    .ignoreFreeze = false,
                    .hit = typeid(R::Currency),
                    .helpers = {},
                    .group = "",
                    .cacheTimeout = 0,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetInventoryItems",
                    .queue =
                        [] {
                            R::InventoryServer service(&g_store);
                            service.GetInventoryItems(40);
                        },
                    .method = "GET",
                    .endpoint = "inventory-items",
                    .cacheToDisk = true,
                    .ignoreFreeze = false,
                    .hit = typeid(R::InventoryItem),
                    .helpers = {typeid(R::InventoryGroup), typeid(R::InventoryCategory),
                                typeid(R::ItemRarity)},
                    .group = "ZBServer.Requests.InventoryServer0",
                    .cacheTimeout = 40,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetInventory",
                    .queue =
                        [] {
                            R::InventoryServer service(&g_store);
                            // Set up like the bank: the same type is both hit and helper, and the
                            // freeze is ignored. The catalogue request above does neither, though
                            // both share the service's group.
                            service.GetInventory(0);
                        },
                    .method = "GET",
                    .endpoint = "inventory",
                    .cacheToDisk = true,
                    .ignoreFreeze = true,
                    .hit = typeid(R::Inventory),
                    .helpers = {typeid(R::Inventory)},
                    .group = "ZBServer.Requests.InventoryServer0",
                    .cacheTimeout = 0,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetProducts",
                    .queue =
                        [] {
                            R::ProductServer service(&g_store);
                            // The time-outs differ from case to case (250, 40, 3000, 60), so a
                            // value that is passed on wrongly or fixed in the code shows up.
                            service.GetProducts(3000);
                        },
                    .method = "GET",
                    .endpoint = "products",
                    .cacheToDisk = true,
                    .ignoreFreeze = false,
                    .hit = typeid(R::Product),
                    .helpers = {typeid(R::ProductCategory)},
                    .group = "ZBServer.Requests.ProductServer0",
                    .cacheTimeout = 3000,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "EconomyGetProducts",
                    .queue =
                        [] {
                            // The same endpoint, reached without a service. The group is then the
                            // one set in the options, and no helper types are searched because
                            // none are passed.
                            ZBServer::BaseOptions options;
                            options.requestGroupId = "catalogue";
                            R::Economy::GetProducts(
                                options, ZBServer::CacheSearchCriteria::For<R::Product>(), {}, {},
                                [](ResponseObjectHandler&) {});
                        },
                    .method = "GET",
                    .endpoint = "products",
                    .cacheToDisk = true,
                    .ignoreFreeze = false,
                    .hit = typeid(R::Product),
                    .helpers = {},
                    .group = "catalogue",
                    .cacheTimeout = 0,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetCrossPromotion",
                    .queue =
                        [] {
                            // Names neither a hit nor a helper type and still goes to the cache
                            // file; the two settings are independent.
                            R::CrossPromotionServer service(&g_promotion);
                            service.GetCrossPromotion(60);
                        },
                    .method = "GET",
                    .endpoint = "cross-promotion",
                    .cacheToDisk = true,
                    .ignoreFreeze = false,
                    .hit = std::nullopt,
                    .helpers = {},
                    .group = "",
                    .cacheTimeout = 60,
                    .args = PLAIN_ARGS},
        RequestCase{.name = "GetXPromo",
                    .queue =
                        [] {
                            R::XPromoServer service(&g_promotion);
                            // The version is added after the default arguments. This is the one
                            // GET in the table that stays off the disk.
                            service.GetXPromo("4.7.1");
                        },
                    .method = "GET",
                    .endpoint = "xpromo/query",
                    .cacheToDisk = false,
                    .ignoreFreeze = false,
                    .hit = std::nullopt,
                    .helpers = {},
                    .group = "",
                    .cacheTimeout = 0,
                    .args = R"({"limit":1000, "sort_by":"new", "zembra_sdk_version":"4.7.1"})"},
        RequestCase{.name = "SendPartialOnlineData",
                    .queue =
                        [] {
                            // An empty journal still sends its queue as an empty list. With no
                            // types asked for, returned_object_types is left out altogether, where
                            // the upload test above has it as the last key.
                            R::PartialOnlineData::PartialOnlineDataOptions options({},
                                                                                   std::nullopt);
                            options.requestGroupId = "journal";
                            // Both callbacks are empty, yet the queue item must still hold one
                            // callback entry, since that entry carries the group.
                            R::PartialOnlineData::SendPartialOnlineData(options, {}, {});
                        },
                    .method = "POST",
                    .endpoint = "partial-online-data",
                    .cacheToDisk = false,
                    .ignoreFreeze = false,
                    .hit = std::nullopt,
                    .helpers = {},
                    .group = "journal",
                    .cacheTimeout = 0,
                    .args = R"({"limit":1000, "sort_by":"new", "queue":[]})"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ServerTest
