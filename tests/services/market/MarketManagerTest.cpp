// The store facade over the bank, the inventory and the journal: balances and counts as the
// backend's answer plus the waiting changes, look-ups, purchases and the start-up order.

#include "services/market/MarketManager.h"

#include "core/Analytics/GameItemSchema.h"
#include "server/JSON.h"
#include "server/Requests/Bank.h"
#include "server/Requests/Currency.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryCategory.h"
#include "server/Requests/InventoryGroup.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/ItemRarity.h"
#include "server/Requests/Product.h"
#include "support/RecordingAnalytics.h"
#include "tests/services/market/MarketTestSupport.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

#include <gmock/gmock.h>

namespace MarketTest {
namespace {

using ::testing::ElementsAre;
using ZBMarket::MarketEvents;
using ZBMarket::MarketManager;
using ZBMarket::MutationHistoryManager;
namespace R = ZBServer::Requests;

// Decodes the text and fills a record of type T from it. Text that is not a JSON object fails the
// test and is printed, but the caller still gets an empty record and not null, so the test goes on
// to its other checks.
template <class T>
std::shared_ptr<T> Doc(std::string_view text) {
    bool ok = false;
    JsonValue value = JSON::JsonDecode(text, ok);
    EXPECT_TRUE(ok && value.IsTable()) << text;
    auto record = std::make_shared<T>();
    if (value.IsTable()) record->ParseResponse(*value.AsTable(), true);
    return record;
}

// Later answers carry later documents, as the backend's would.
std::shared_ptr<R::Bank> BankOf(int coins) {
    // Static, so it goes on rising from one test to the next in the same process: the first bank
    // is dated 1'700'000'000'001, the second one more. These banks share one object_id, so the
    // date tells a later answer from an earlier one.
    static std::int64_t s_updatedOn = 1'700'000'000'000;
    return Doc<R::Bank>(R"({"object_id":"bank1","object_type":"bank","updated_on":)" +
                        std::to_string(++s_updatedOn) + R"(,"balances":{"coins":)" +
                        std::to_string(coins) + "}}");
}

std::shared_ptr<R::Product> ProductOf(std::string_view text) {
    return Doc<R::Product>(text);
}

// Adds the store facade and recorded analytics. The facade is built by Start and not by SetUp, so
// a test can first write preferences that the start-up has to find.
class MarketManagerTest : public MarketFixture {
protected:
    // The base resets the access point into which the analytics is then put, so it has to run
    // first.
    void SetUp() override {
        MarketFixture::SetUp();
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_analytics);
    }
    // The clocks read the fixture's members through this, so a test moves time by changing m_now
    // or m_real. Initialise queues the first requests, which is why Only finds them right after
    // Start.
    MarketManager& Start() {
        m_market =
            std::make_unique<MarketManager>([this] { return m_now; }, [this] { return m_real; });
        m_market->Initialise(nullptr);
        return *m_market;
    }
    // Checks that just one request went to the endpoint and returns it. A call stays listed once
    // answered, so a test can answer the same one twice, first from the cache and then fresh.
    Call& Only(const std::string& endpoint) {
        auto calls = m_server.To(endpoint);
        EXPECT_EQ(calls.size(), 1u) << endpoint;
        return *calls.back();
    }
    // Returns the counter's number for Counted: 0 for the first, 1 for the second. The counter's
    // address is the subscriber key, and m_counters keeps the counter alive so that no later one
    // can get the same address.
    int Count(MarketEvents::Event& event) {
        auto counter = std::make_shared<int>(0);
        event.Subscribe(ZBCore::Events::SubscriberId::Key(counter.get()),
                        [counter] { ++*counter; });
        m_counters.push_back(counter);
        return static_cast<int>(m_counters.size()) - 1;
    }
    int Counted(int which) const { return *m_counters[static_cast<std::size_t>(which)]; }

    TestSupport::RecordingAnalytics m_analytics;
    // Destroyed before m_analytics, which was handed over as a bare pointer, and before the base's
    // server and clocks.
    std::unique_ptr<MarketManager> m_market;
    std::vector<std::shared_ptr<int>> m_counters;
};

// ---- the bank side

struct BalanceCase {
    const char* name;
    std::optional<int> server;  // the bank answer's coins; none: no answer
    std::vector<int> changes;
    int balance;
};
// GoogleTest picks this up for its failure messages; without it the struct would be printed as raw
// bytes.
void PrintTo(const BalanceCase& c, std::ostream* os) {
    *os << c.name;
}

class BalanceTest : public MarketManagerTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(BalanceTest, IsTheServerBalancePlusWaitingChangesNeverBelowZero) {
    MarketManager& market = Start();
    // Without an answer the server's part counts as 0 and the waiting changes stand alone: 25
    // gives 25, while -30 would fall below zero and gives 0.
    if (GetParam().server) Answer(Only("bank"), {BankOf(*GetParam().server)});
    for (int change : GetParam().changes)
        market.DoCurrencyTransaction("coins", change, "test");
    EXPECT_EQ(market.GetBalanceForCurrency("coins"), GetParam().balance);
    EXPECT_EQ(market.GetBalanceForCurrency("gems"), 0);
}

// Gain and spend give 100 + 20 - 50 = 70. The last case sums to 4'000'000'000, more than an int
// holds, so the balance must stop at 2'147'483'647 and not wrap round. The names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Balances, BalanceTest,
    ::testing::Values(BalanceCase{"NoAnswerAndASpend", std::nullopt, {-30}, 0},
                      BalanceCase{"NoAnswerAndAGain", std::nullopt, {25}, 25},
                      BalanceCase{"AnswerGainAndSpend", 100, {20, -50}, 70},
                      BalanceCase{
                          "PastThirtyTwoBits", 2'000'000'000, {2'000'000'000}, 2'147'483'647}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MarketManagerTest, AffordsExactlyTheFirstCost) {
    MarketManager& market = Start();
    Answer(Only("bank"), {BankOf(50)});
    // The second cost is one gem and the player has none, yet the product counts as affordable:
    // the first entry alone is compared, and 50 against 50 is enough. A product without costs is
    // not affordable either, nor is null.
    const auto costs50 = ProductOf(
        R"({"code":"p","costs":[{"value":50,"related_code":"coins"},{"value":1,"related_code":"gems"}]})");
    const auto costs51 = ProductOf(R"({"code":"p","costs":[{"value":51,"related_code":"coins"}]})");
    const auto noCost = ProductOf(R"({"code":"free"})");
    EXPECT_TRUE(market.CanAffordProduct(costs50));
    EXPECT_FALSE(market.CanAffordProduct(costs51));
    EXPECT_FALSE(market.CanAffordProduct(noCost));
    EXPECT_FALSE(market.CanAffordProduct(nullptr));
}

TEST_F(MarketManagerTest, EachCurrencyOfAnAnswerIsAnnounced) {
    Start();
    const int updates = Count(MarketEvents::CurrencyUpdated);
    Answer(Only("currencies"), {Doc<R::Currency>(R"({"object_id":"c1","code":"coins"})"),
                                Doc<R::Currency>(R"({"object_id":"c2","code":"gems"})"),
                                Doc<R::Currency>(R"({"object_id":"c3","code":"keys"})")});
    EXPECT_EQ(Counted(updates), 3);
    // Its cached copy too.
    Answer(Only("currencies"), {Doc<R::Currency>(R"({"object_id":"c1","code":"coins"})")}, {},
           true);
    EXPECT_EQ(Counted(updates), 4);
}

TEST_F(MarketManagerTest, OnlyFreshAnswersAnnounceTheBankAndTheInventory) {
    MarketManager& market = Start();
    const int bank = Count(MarketEvents::BankFetched);
    const int inventory = Count(MarketEvents::InventoryFetched);
    // The last argument sends the answer through the cache callback. Its 5 coins are taken over
    // without an event; the fresh answers further down bring the first event of each kind.
    Answer(Only("bank"), {BankOf(5)}, {}, true);
    Answer(Only("inventory"), {Doc<R::Inventory>(R"({"object_id":"inv","balances":{"hat":1}})")},
           {}, true);
    EXPECT_EQ(Counted(bank), 0);
    EXPECT_EQ(Counted(inventory), 0);
    EXPECT_EQ(market.GetBalanceForCurrency("coins"), 5);  // kept all the same
    Answer(Only("bank"), {BankOf(7)});
    Answer(Only("inventory"),
           {Doc<R::Inventory>(R"({"object_id":"inv","updated_on":2,"balances":{"hat":2}})")});
    EXPECT_EQ(Counted(bank), 1);
    EXPECT_EQ(Counted(inventory), 1);
    EXPECT_EQ(market.GetBalanceForCurrency("coins"), 7);
}

TEST_F(MarketManagerTest, TheBankMayComeAsAHelperObject) {
    MarketManager& market = Start();
    // The first hits hold a currency and no bank, so the facade has to look among the helper
    // objects to find the 9 coins.
    Answer(Only("bank"), {Doc<R::Currency>(R"({"object_id":"c1","code":"coins"})")}, {BankOf(9)});
    EXPECT_EQ(market.GetBalanceForCurrency("coins"), 9);
}

// ---- the inventory side

class InventoryTest : public MarketManagerTest {
protected:
    // The lists come after Start because the item manager is reached through the facade. The null
    // is an entry that the look-ups must step over. The rarities r1 and r3 share the code rare,
    // used by gun and cap in that order.
    void SetUp() override {
        MarketManagerTest::SetUp();
        Start();
        m_market->GetInventoryItemManager()->SetInventoryItems(
            {Doc<R::InventoryItem>(
                 R"({"object_id":"i1","code":"hat","client_id":"c_hat","item_category_id":"cat1","item_rarity_id":"r2"})"),
             nullptr,
             Doc<R::InventoryItem>(
                 R"({"object_id":"i2","code":"gun","client_id":"c_gun","item_category_id":"cat2","item_rarity_id":"r1"})"),
             Doc<R::InventoryItem>(
                 R"({"object_id":"i3","code":"cap","client_id":"c_cap","item_category_id":"cat1","item_rarity_id":"r3"})")},
            {Doc<R::InventoryGroup>(R"({"object_id":"g1","code":"heads"})")},
            {Doc<R::InventoryCategory>(R"({"object_id":"cat1","code":"clothes"})"),
             Doc<R::InventoryCategory>(R"({"object_id":"cat2","code":"tools"})")},
            {Doc<R::ItemRarity>(R"({"object_id":"r1","code":"rare"})"),
             Doc<R::ItemRarity>(R"({"object_id":"r2","code":"common"})"),
             Doc<R::ItemRarity>(R"({"object_id":"r3","code":"rare"})")});
    }
    // Sets the server's part of the counts, written as a JSON object from item code to number.
    // Changes already waiting are kept and added on top.
    void Hold(std::string_view balances) {
        Answer(Only("inventory"),
               {Doc<R::Inventory>(std::string(R"({"object_id":"inv","balances":)") +
                                  std::string(balances) + "}")});
    }
    static std::vector<std::string> Codes(
        const std::vector<MarketManager::InventoryItemPtr>& items) {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item->code.value_or("?"));
        return out;
    }
};

TEST_F(InventoryTest, LookUps) {
    MarketManager& m = *m_market;
    EXPECT_EQ(m.GetInventoryItemWithCode("gun")->objectID, "i2");
    EXPECT_EQ(m.GetInventoryItemWithClientID("c_cap")->objectID, "i3");
    EXPECT_EQ(m.GetInventoryItemWithCode("none"), nullptr);
    EXPECT_EQ(m.GetInventoryItemGroupWithGroupID("g1")->code, "heads");
    EXPECT_EQ(m.GetInventoryCategoryCode("cat2"), "tools");
    EXPECT_EQ(m.GetInventoryCategoryCode("cat9"), "");
    // The category code is first turned into its id, cat1, and the items with that id come back in
    // the order they were set.
    EXPECT_THAT(Codes(m.GetInventoryItemsByCategory("clothes")), ElementsAre("hat", "cap"));
    EXPECT_THAT(Codes(m.GetInventoryItemsByCategory("none")), ElementsAre());
    // Two rarities share the code: the last one counts.
    EXPECT_THAT(Codes(m.GetInventoryItemsByRarity("rare")), ElementsAre("cap"));
    EXPECT_EQ(m.GetInventoryItemRarietyWithID("r2")->code, "common");
    // Goes from the client id to the item and on to its rarity: c_gun is i2, whose item_rarity_id
    // is r1.
    EXPECT_EQ(m.GetInventoryItemRarietyWithClientID("c_gun")->objectID, "r1");
    EXPECT_EQ(m.GetInventoryItemRarietyWithClientID("c_none"), nullptr);
}

TEST_F(InventoryTest, OwnershipCountsTheServerAndTheWaitingChanges) {
    MarketManager& m = *m_market;
    auto hat = m.GetInventoryItemWithCode("hat");
    auto gun = m.GetInventoryItemWithCode("gun");
    auto cap = m.GetInventoryItemWithCode("cap");
    // Before any answer a waiting +1 is owned.
    m.DoInventoryTransaction(hat, 1);
    EXPECT_TRUE(m.PlayerOwnsInventoryItem(hat));
    EXPECT_EQ(m.GetPlayerInventoryQuantityOfInventoryItem(hat), 1);
    // Server 2 with a waiting -2: none left, yet still owned; and not clamped below 0.
    Hold(R"({"gun":2,"cap":0})");
    m.DoInventoryTransaction(gun, -2);
    EXPECT_EQ(m.GetPlayerInventoryQuantityOfInventoryItem(gun), 0);
    EXPECT_TRUE(m.PlayerOwnsInventoryItem(gun));
    m.DoInventoryTransaction(gun, -1);
    EXPECT_EQ(m.GetPlayerInventoryQuantityOfInventoryItem(gun), -1);
    EXPECT_FALSE(m.PlayerOwnsInventoryItem(cap));
    EXPECT_FALSE(m.PlayerOwnsInventoryItem(nullptr));
    m.DoInventoryTransaction(nullptr, 3);  // ignored
    // The three are +1 hat, -2 gun and -1 gun: the null item added none, and the two gun changes
    // stayed apart.
    EXPECT_EQ(m_market->GetMutationHistoryManager()->GetPendingMutations().size(), 3u);
}

TEST_F(InventoryTest, AProductIsOwnedWhenEveryItemIs) {
    MarketManager& m = *m_market;
    const auto both = ProductOf(
        R"({"code":"pair","side_effects":[{"quantity":1,"related_code":"hat"},{"quantity":1,"related_code":"cap"}]})");
    EXPECT_FALSE(m.HasPurchasedProduct(both));
    Hold(R"({"hat":1})");
    EXPECT_FALSE(m.HasPurchasedProduct(both));
    m.DoInventoryTransaction(m.GetInventoryItemWithCode("cap"), 1);
    EXPECT_TRUE(m.HasPurchasedProduct(both));
    // With no side effects there is no item to check, and that counts as not purchased instead of
    // passing for an empty list.
    EXPECT_FALSE(m.HasPurchasedProduct(ProductOf(R"({"code":"nothing"})")));
    EXPECT_FALSE(m.HasPurchasedProduct(nullptr));
}

TEST_F(InventoryTest, BuyingAProductJournalsEachItemAndReportsIt) {
    // H and G are not among the items SetUp gave, so the codes have to be journalled as the
    // product names them, with no look-up that could drop them.
    const auto product = ProductOf(R"({"code":"bundle","side_effects":[
        {"quantity":1,"related_object_type":"inventory_item","related_code":"H"},
        {"quantity":3,"related_object_type":"inventory_item","related_code":"G"},
        {"quantity":40,"related_object_type":"currency","related_code":"coins"}]})");
    m_market->GetInventoryItemManager()->PurchaseInventoryItemsFromProduct(product);
    const auto pending = m_market->GetMutationHistoryManager()->GetPendingMutations();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].objectKey, "H");
    EXPECT_EQ(pending[0].amount, 1);
    EXPECT_EQ(pending[1].objectKey, "G");
    EXPECT_EQ(pending[1].amount, 3);
    // Coins from a product are a bank change.
    EXPECT_EQ(pending[2].objectType, MutationHistoryManager::BANK);
    EXPECT_EQ(pending[2].description, "purchase from product bundle");
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 40);
    // Two reports for three side effects: the coins are journalled but not reported as a game
    // item.
    const auto items = m_analytics.Of<ZBAnalytics::Analytics::GameItemSchema>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->ItemID(), "H");
    EXPECT_EQ(items[0]->Quantity(), 1);
    EXPECT_EQ(items[1]->ItemID(), "G");
    EXPECT_EQ(items[1]->Quantity(), 3);
    EXPECT_EQ(items[1]->Context(), "purchase from product bundle");
}

// ---- start-up and events

TEST_F(MarketManagerTest, StartUpAsksInOrderAndANewPlayerAsksAgain) {
    // State of an earlier run: record 1 waits with 3 coins and the next index is 2. Without a
    // waiting record there would be no journal upload at the head of the list below.
    Platform::Prefs::SetInt(MutationHistoryManager::MUTATION_INDEX, 2);
    Platform::Prefs::SetString(MutationHistoryManager::TransactionKey(1),
                               R"({"mutationIndex":1,"amount":3,"type":"transaction",)"
                               R"("description":"x","objectType":0,"objectKey":"coins"})");
    Start();
    EXPECT_THAT(m_server.journal,
                ElementsAre("queue partial-online-data", "queue bank", "queue currencies",
                            "queue inventory-items", "queue inventory", "queue products"));
    EXPECT_TRUE(m_market->ShowIAPS());
    m_server.journal.clear();
    // The journal upload is not asked for again, because the one from start-up has had no answer
    // and is still in flight.
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_THAT(m_server.journal,
                ElementsAre("queue bank", "queue currencies", "queue inventory-items",
                            "queue inventory", "queue products"));
}

TEST_F(MarketManagerTest, ADoubleSubscriptionRunsTwice) {
    int runs = 0;
    // Both handlers use one id and neither replaces the other. A single Unsubscribe then takes
    // away one of them, so the second event adds 1 to the 2 and makes 3.
    const auto id = ZBCore::Events::SubscriberId::Key(&runs);
    MarketEvents::BankFetched.Subscribe(id, [&runs] { ++runs; });
    MarketEvents::BankFetched.Subscribe(id, [&runs] { ++runs; });
    MarketEvents::SendBankFetchedEvent();
    EXPECT_EQ(runs, 2);
    MarketEvents::BankFetched.Unsubscribe(id);
    MarketEvents::SendBankFetchedEvent();
    EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace MarketTest
