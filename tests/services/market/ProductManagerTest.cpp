// The catalogue: rebuilds from each products answer, the shop's filters, and the purchase of a
// product with soft currency through the journal.

#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Analytics/GameItemSchema.h"
#include "services/market/ProductManager.h"
#include "tests/services/market/OfferTestSupport.h"

#include <gmock/gmock.h>

#include <limits>
#include <ostream>

namespace MarketTest {
namespace {

using ::testing::ElementsAre;
using ZBMarket::MutationHistoryManager;
using Market = ZBCore::Services::IMarketManager;

// Pastes the id and the raw fields into one JSON object and parses it. The fields must hold at
// least one key and no closing comma, because a comma already stands before them: "pb" with
// "code":"B" becomes {"object_id":"pb","object_type":"product","code":"B"}. Nothing is escaped, so
// quotes inside a value have to be written as JSON.
std::shared_ptr<R::Product> ProductRecord(const std::string& id, const std::string& fields) {
    return Record<R::Product>(R"({"object_id":")" + id + R"(","object_type":"product",)" + fields +
                              "}");
}
// The two arguments play different parts in the shop's filter: a product points to the category by
// id (category_id "cx"), while the caller asks for it by code ("X").
std::shared_ptr<R::ProductCategory> CategoryRecord(const std::string& id, const std::string& code) {
    return Record<R::ProductCategory>(R"({"object_id":")" + id +
                                      R"(","object_type":"product_category","code":")" + code +
                                      R"("})");
}
// An offer with nothing but its identity. That is enough to count and identify the offers after an
// answer; a test that wants one to show needs a product code and triggers as well.
std::shared_ptr<R::ProductSpecialOffer> OfferRecord(const std::string& id) {
    return Record<R::ProductSpecialOffer>(R"({"object_id":")" + id +
                                          R"(","object_type":"product_special_offer"})");
}

// Turns a product list into codes so that a matcher can check content and order at once. A product
// without a code reads "?" and a null pointer "null", so a bad entry fails the comparison with a
// readable value instead of crashing the test.
std::vector<std::string> Codes(const std::vector<Market::ProductPtr>& products) {
    std::vector<std::string> out;
    for (const auto& p : products)
        out.push_back(p ? p->code.value_or("?") : "null");
    return out;
}

// Adds nothing to the fixture; it gives these tests their suite name and serves as the base of the
// parameterised shop and purchase suites below.
class ProductManagerTest : public OfferFixture {};

TEST_F(ProductManagerTest, EachAnswerReplacesTheProductsAndTheOffers) {
    int fetched = 0;
    // The address of the counter is the subscriber's key, which makes it unique among the objects
    // alive in this test. The handler counts by reference, so the total can be read after each
    // answer.
    MarketEvents::ProductsFetched.Subscribe(ZBCore::Events::SubscriberId::Key(&fetched),
                                            [&fetched] { ++fetched; });
    // Taken before the first answer and read after the later ones, so the checks need every answer
    // to update this same manager in place.
    auto& products = *m_market->GetProductManager();
    EXPECT_FALSE(products.HasProducts());
    // Categories and offers travel together in the second list and have to be sorted out by their
    // object_type. Three records go in here, and a single one of them may end up among the special
    // offers.
    AnswerProducts({ProductRecord("pa", R"("code":"A","client_id":"ca")"),
                    ProductRecord("pb", R"("code":"B")")},
                   {CategoryRecord("cx", "X"), CategoryRecord("cy", "Y"), OfferRecord("o1")});
    EXPECT_THAT(Codes(products.GetProducts()), ElementsAre("A", "B"));
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(m_market->GetProductWithClientID("ca")->code, "A");
    EXPECT_EQ(m_market->GetProductWithCode("B")->code, "B");
    // A code that no product has gives null, so callers must test the pointer. The lookups above
    // dereference theirs directly because the answer is known to hold "A" and "B".
    EXPECT_EQ(m_market->GetProductWithCode("Z"), nullptr);
    ASSERT_EQ(Offers().GetSpecialOffers().size(), 1u);

    // The cached copy counts as an answer too.
    AnswerProducts({ProductRecord("pa", R"("code":"A")")}, {OfferRecord("o2")}, true);
    // "B" is gone because the new answer did not name it: the list is replaced, not merged. The
    // same goes for the offers, where "o2" stands alone and "o1" has left.
    EXPECT_THAT(Codes(products.GetProducts()), ElementsAre("A"));
    EXPECT_EQ(fetched, 2);
    ASSERT_EQ(Offers().GetSpecialOffers().size(), 1u);
    EXPECT_EQ(Offers().GetSpecialOffers()[0]->objectID, "o2");

    // A failure keeps what there is.
    Fail(*m_server.To("products").back());
    // The failed request is the newest one sent to the endpoint. What remains is the content of
    // the cached answer before it, so a failure must not clear the list before new data is there.
    EXPECT_THAT(Codes(products.GetProducts()), ElementsAre("A"));
}

// The first request was already sent by the time the test body starts. The event has to add
// exactly one more, which is why the count is checked on both sides of it.
TEST_F(ProductManagerTest, ANewPlayerAsksForTheProductsAgain) {
    EXPECT_EQ(m_server.To("products").size(), 1u);
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(m_server.To("products").size(), 2u);
}

// One product and one question to the shop. Most rows differ from "ActiveInShop" in very little,
// so that a failing row points at the rule that broke.
struct ShopCase {
    const char* name;
    const char* product;  // the fields of product "P"
    // The code of the category asked for, not its object id; the product's own fields refer to the
    // id.
    const char* category;
    bool includeInactive;
    bool listed;
};
// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it a
// failure would show the raw bytes of the struct instead of the name of the case.
void PrintTo(const ShopCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopFilterTest : public ProductManagerTest, public ::testing::WithParamInterface<ShopCase> {};

// Both categories are in the table for every case, so a product that is left out for its category
// is left out because of its own category_id. With one product in the catalogue, the size of the
// result says whether it was listed.
TEST_P(ShopFilterTest, KeepsShopProductsOfTheCategory) {
    AnswerProducts({ProductRecord("p", std::string(R"("code":"P",)") + GetParam().product)},
                   {CategoryRecord("cx", "X"), CategoryRecord("cy", "Y")});
    const auto found =
        m_market->GetAllShopProducts(GetParam().category, GetParam().includeInactive);
    EXPECT_EQ(found.size(), GetParam().listed ? 1u : 0u);
}

// includeInactive lifts the active check and nothing else. "NotInShop" and "CategoryNotInTheTable"
// both pass true and still expect no product: show_in_shop stays binding, and an id like "gone",
// which no category record carries, matches no code.
INSTANTIATE_TEST_SUITE_P(
    Shop, ShopFilterTest,
    ::testing::Values(
        ShopCase{.name = "ActiveInShop",
                 .product = R"("show_in_shop":true,"active":true,"category_id":"cx")",
                 .category = "X",
                 .includeInactive = false,
                 .listed = true},
        ShopCase{.name = "NotInShop",
                 .product = R"("show_in_shop":false,"active":true,"category_id":"cx")",
                 .category = "X",
                 .includeInactive = true,
                 .listed = false},
        ShopCase{.name = "OtherCategory",
                 .product = R"("show_in_shop":true,"active":true,"category_id":"cy")",
                 .category = "X",
                 .includeInactive = false,
                 .listed = false},
        ShopCase{.name = "InactiveLeftOut",
                 .product = R"("show_in_shop":true,"active":false,"category_id":"cx")",
                 .category = "X",
                 .includeInactive = false,
                 .listed = false},
        ShopCase{.name = "InactiveAskedFor",
                 .product = R"("show_in_shop":true,"active":false,"category_id":"cx")",
                 .category = "X",
                 .includeInactive = true,
                 .listed = true},
        ShopCase{.name = "CategoryNotInTheTable",
                 .product = R"("show_in_shop":true,"active":true,"category_id":"gone")",
                 .category = "X",
                 .includeInactive = true,
                 .listed = false},
        ShopCase{.name = "NoCategory",
                 .product = R"("show_in_shop":true,"active":true)",
                 .category = "",
                 .includeInactive = true,
                 .listed = false}),
    [](const auto& info) { return std::string(info.param.name); });

// The overload without a category skips the category check, so no category records are needed. A
// missing flag counts as false: p2 has no "active" and appears only when inactive ones are asked
// for, and p3 has no "show_in_shop" and is left out both times.
TEST_F(ProductManagerTest, ShopProductsWithoutCategoryKeepShopOnesInOrder) {
    AnswerProducts({ProductRecord("p1", R"("code":"A","show_in_shop":true,"active":true)"),
                    ProductRecord("p2", R"("code":"B","show_in_shop":true)"),
                    ProductRecord("p3", R"("code":"C","active":true)")},
                   {});
    EXPECT_THAT(Codes(m_market->GetAllShopProducts(false)), ElementsAre("A"));
    EXPECT_THAT(Codes(m_market->GetAllShopProducts(true)), ElementsAre("A", "B"));
}

// ---- purchase

struct Journalled {
    // Decides how the key is read: a currency code for BANK, an item code for INVENTORY.
    MutationHistoryManager::ObjectType type;
    std::string key;
    // Signed: a cost is negative, as in -50 coins, and a grant is positive.
    int amount;
    std::string description;

    // Compares all four members, so a journal entry with the right amount but the wrong
    // description fails too. It also lets two whole journals be compared as vectors, order
    // included.
    friend bool operator==(const Journalled&, const Journalled&) = default;
    friend void PrintTo(const Journalled& j, std::ostream* os) {
        *os << "{" << (j.type == MutationHistoryManager::BANK ? "bank " : "item ") << j.key << " "
            << j.amount << " \"" << j.description << "\"}";
    }
};

// One purchase with the state before it and everything it may leave behind: the result, the
// journal, and the analytics records. A refused purchase is described by empty lists, which makes
// the test check that nothing leaked out.
struct PurchaseCase {
    const char* name;
    int balance;
    const char* costs;
    const char* sideEffects;
    bool journalFull;  // no index left: the journal refuses every change
    Market::PurchaseResult result;
    // In the order of the changes: the cost comes before what it pays for.
    std::vector<Journalled> journal;
    std::vector<std::string> items;  // item records sent
    bool currencyRecord;             // {SOFT, coins, -50, balance after, context}
};
void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* HAT =
    R"([{"quantity":1,"related_object_type":"inventory_item","related_code":"H"}])";
constexpr const char* COST_50 = R"([{"value":50,"related_code":"coins"}])";

class PurchaseTest : public ProductManagerTest, public ::testing::WithParamInterface<PurchaseCase> {
protected:
    // Flattens the pending mutations into comparable values. A mutation without a description
    // reads as "", which is how the granted hat is written in the cases. The coins given
    // beforehand must not be pending, since the expected journals hold the purchase alone.
    std::vector<Journalled> Journal() {
        std::vector<Journalled> out;
        for (const auto& m : m_market->GetMutationHistoryManager()->GetPendingMutations())
            out.push_back({m.objectType, m.objectKey, m.amount, m.description.value_or("")});
        return out;
    }
};

// BuyProduct has to finish within the call: results are checked straight after it, with no frames
// run in between.
TEST_P(PurchaseTest, TakesTheCostThenGrantsTheSideEffects) {
    const PurchaseCase& c = GetParam();
    GiveCoins(c.balance);
    // The largest 32-bit index leaves no next one to hand out. It is written to the preferences
    // first and then loaded, because the manager is already running and takes the stored index
    // over in Load.
    if (c.journalFull) {
        Platform::Prefs::SetInt(MutationHistoryManager::MUTATION_INDEX,
                                std::numeric_limits<std::int32_t>::max());
        m_market->GetMutationHistoryManager()->Load();
    }
    const auto product =
        ProductRecord("p", std::string(R"("code":"pack","name":"Hat pack","costs":)") + c.costs +
                               R"(,"side_effects":)" + c.sideEffects);
    // Counts the callbacks, since a refusal must report exactly once, just like a success. The
    // result starts as NONE, which no case expects, so a callback that never came cannot pass for
    // an answer.
    int calls = 0;
    Market::ProductPtr got;
    Market::PurchaseResult result = Market::NONE;
    m_market->BuyProduct(product, [&](Market::ProductPtr p, Market::PurchaseResult r) {
        ++calls;
        got = std::move(p);
        result = r;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, c.result);
    // The callback gets the very product that was bought, and null for any other outcome. A caller
    // can therefore tell success from the pointer, but needs the result to tell the failures
    // apart.
    EXPECT_EQ(got, c.result == Market::SUCCESS ? product : nullptr);
    EXPECT_EQ(Journal(), c.journal);
    std::vector<std::string> items;
    for (const auto& item : m_analytics.Of<ZBAnalytics::Analytics::GameItemSchema>())
        items.push_back(item->ItemID());
    EXPECT_EQ(items, c.items);
    const auto currency = m_analytics.Of<ZBAnalytics::Analytics::CurrencyTransactionSchema>();
    // Has to stop the test on a mismatch, because the block below reads the first record.
    ASSERT_EQ(currency.size(), c.currencyRecord ? 1u : 0u);
    if (c.currencyRecord) {
        EXPECT_EQ(currency[0]->Type(),
                  ZBAnalytics::Analytics::CurrencyTransactionSchema::CurrencyType::SOFT);
        EXPECT_EQ(currency[0]->CurrencyCode(), "coins");
        EXPECT_EQ(currency[0]->Adjustment(), -50);
        // The balance in the record is the one after the cost: 80 - 50 = 30 when affordable, 50 -
        // 50 = 0 with the exact sum.
        EXPECT_EQ(currency[0]->Balance(), c.balance - 50);
        EXPECT_EQ(currency[0]->Context(), "purchase_with_soft_currency");
    }
    // Success, refusal and journal error must all release the flag; one left set would turn away
    // the purchases that follow.
    EXPECT_FALSE(m_market->GetProductManager()->PurchaseInProgress());
}

using J = Journalled;
constexpr auto BANK = MutationHistoryManager::BANK;
constexpr auto ITEM = MutationHistoryManager::INVENTORY;

// 50 coins buy a pack for 50, 40 do not. A negative cost would pay the buyer, and an empty cost
// list is not a free product; both give CANNOT_AFFORD. In "CostRefused" the money is there but the
// journal rejects the cost, so the hat must not be granted either. "CurrencySideEffect" journals
// gems under the product's code, while the cost carries its name, and the grant adds no second
// currency record.
INSTANTIATE_TEST_SUITE_P(
    Purchases, PurchaseTest,
    ::testing::Values(
        PurchaseCase{.name = "Affordable",
                     .balance = 80,
                     .costs = COST_50,
                     .sideEffects = HAT,
                     .journalFull = false,
                     .result = Market::SUCCESS,
                     .journal = {J{BANK, "coins", -50, "Hat pack"}, J{ITEM, "H", 1, ""}},
                     .items = {"H"},
                     .currencyRecord = true},
        PurchaseCase{.name = "ShortOfCoins",
                     .balance = 40,
                     .costs = COST_50,
                     .sideEffects = HAT,
                     .journalFull = false,
                     .result = Market::CANNOT_AFFORD,
                     .journal = {},
                     .items = {},
                     .currencyRecord = false},
        PurchaseCase{.name = "ExactBalance",
                     .balance = 50,
                     .costs = COST_50,
                     .sideEffects = HAT,
                     .journalFull = false,
                     .result = Market::SUCCESS,
                     .journal = {J{BANK, "coins", -50, "Hat pack"}, J{ITEM, "H", 1, ""}},
                     .items = {"H"},
                     .currencyRecord = true},
        PurchaseCase{.name = "CostRefused",
                     .balance = 80,
                     .costs = COST_50,
                     .sideEffects = HAT,
                     .journalFull = true,
                     .result = Market::ERROR,
                     .journal = {},
                     .items = {},
                     .currencyRecord = false},
        PurchaseCase{.name = "NegativeCost",
                     .balance = 80,
                     .costs = R"([{"value":-50,"related_code":"coins"}])",
                     .sideEffects = HAT,
                     .journalFull = false,
                     .result = Market::CANNOT_AFFORD,
                     .journal = {},
                     .items = {},
                     .currencyRecord = false},
        PurchaseCase{.name = "NoCost",
                     .balance = 80,
                     .costs = "[]",
                     .sideEffects = HAT,
                     .journalFull = false,
                     .result = Market::CANNOT_AFFORD,
                     .journal = {},
                     .items = {},
                     .currencyRecord = false},
        PurchaseCase{
            .name = "CurrencySideEffect",
            .balance = 80,
            .costs = COST_50,
            .sideEffects =
                R"([{"quantity":100,"related_object_type":"currency","related_code":"gems"}])",
            .journalFull = false,
            .result = Market::SUCCESS,
            .journal = {J{BANK, "coins", -50, "Hat pack"},
                        J{BANK, "gems", 100, "purchase from product pack"}},
            .items = {},
            .currencyRecord = true}),
    [](const auto& info) { return std::string(info.param.name); });

// The grant has to reach the balance as well as the journal: coins go from 80 to 30, gems from 0
// to 100. The callback is empty, which BuyProduct must accept.
TEST_F(ProductManagerTest, ACurrencySideEffectRaisesTheBalance) {
    GiveCoins(80);
    m_market->BuyProduct(
        ProductRecord(
            "p",
            std::string(R"("code":"pack","costs":)") + COST_50 +
                R"(,"side_effects":[{"quantity":100,"related_object_type":"currency","related_code":"gems"}])"),
        {});
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 30);
    EXPECT_EQ(m_market->GetBalanceForCurrency("gems"), 100);
}

// Records of the journal the preferences file holds now.
int RecordsOnDisk() {
    int count = 0;
    // Reads the file itself, not the values held in memory, which may be ahead of it.
    for (const auto& entry : Platform::Prefs::ReadFile(Platform::Prefs::FilePath()).entries) {
        const std::string_view key = entry.key;
        // The index is bookkeeping, not a change to the player's goods, so it is left out by name
        // even if its key begins like a record's.
        if (key.starts_with(MutationHistoryManager::TRANSACTION) &&
            key != MutationHistoryManager::MUTATION_INDEX)
            ++count;
    }
    return count;
}

TEST_F(ProductManagerTest, APurchaseReachesTheDiskWholeBeforeAnyOfItGoesOut) {
    GiveCoins(500);
    const auto product =
        ProductRecord("p", std::string(R"("code":"pack","name":"Two hats","costs":)") + COST_50 +
                               R"(,"side_effects":[{"quantity":1,"related_object_type":)"
                               R"("inventory_item","related_code":"H"},{"quantity":2,)"
                               R"("related_object_type":"inventory_item","related_code":"G"}])");
    // A kill at any of these moments finds the whole purchase on disk or none of it.
    std::vector<int> seen;
    // Subscribed after the coins are given, so the list holds looks taken during the purchase
    // alone.
    MarketEvents::CurrencyUpdated.Subscribe(ZBCore::Events::SubscriberId::Key(&seen),
                                            [&] { seen.push_back(RecordsOnDisk()); });
    m_server.onQueued = [&](Call& call) {
        const ZBServer::Request& request = *call.request;
        if (request.endpoint == "partial-online-data") seen.push_back(RecordsOnDisk());
    };
    m_market->BuyProduct(product, {});
    // Three records make up this purchase: the 50 coins, one H, and two G, which count as one
    // record. The first look finds none of them and the look at the upload finds all three. A 1 or
    // a 2 would mean that the purchase was saved in pieces.
    EXPECT_THAT(seen, ElementsAre(0, 3));
    // One upload with all three indices; a purchase split over several requests would give several
    // inner lists.
    EXPECT_THAT(UploadIndices(), ElementsAre(ElementsAre(1, 2, 3)));
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 450);
}

// The exception to the rule that a purchase reports back once: without a product there is no
// callback, so a caller must not wait for one.
TEST_F(ProductManagerTest, ANullProductCallsNobody) {
    int calls = 0;
    m_market->BuyProduct(nullptr, [&](Market::ProductPtr, Market::PurchaseResult) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m_market->GetMutationHistoryManager()->GetPendingMutations().empty());
}

TEST_F(ProductManagerTest, APurchaseDuringAPurchaseIsRefusedThroughItsOwnCallback) {
    GiveCoins(500);
    const auto outer =
        ProductRecord("p1", std::string(R"("code":"outer","name":"Outer","costs":)") + COST_50 +
                                R"(,"side_effects":)" + HAT);
    // Has neither a name nor side effects and can still be bought, as the last purchase of this
    // test shows. Its refusal further up is therefore due to the timing alone.
    const auto inner = ProductRecord("p2", std::string(R"("code":"inner","costs":)") + COST_50);
    std::vector<std::string> heard;
    bool asked = false;
    MarketEvents::CurrencyUpdated.Subscribe(ZBCore::Events::SubscriberId::Key(&heard), [&] {
        // Set before the nested call, so the handler starts one purchase at most. It also keeps
        // the handler quiet during the purchase at the end, which changes the coins again.
        if (asked) return;
        asked = true;
        m_market->BuyProduct(inner, [&](Market::ProductPtr p, Market::PurchaseResult r) {
            heard.push_back("inner " + (p ? *p->code : std::string("null")) + " " +
                            std::to_string(r));
        });
    });
    m_market->BuyProduct(outer, [&](Market::ProductPtr p, Market::PurchaseResult r) {
        heard.push_back("outer " + (p ? *p->code : std::string("null")) + " " + std::to_string(r));
    });
    EXPECT_TRUE(asked);
    // The inner answer comes first because the event is raised while the outer purchase is still
    // running. The inner one gets null, the outer one its product.
    EXPECT_THAT(heard, ElementsAre("inner null 3", "outer outer 1"));
    // 500 - 50: the outer cost was taken and the refused inner one took nothing.
    EXPECT_EQ(m_market->GetBalanceForCurrency("coins"), 450);
    // The next purchase is a purchase again.
    heard.clear();
    m_market->BuyProduct(inner, [&](Market::ProductPtr p, Market::PurchaseResult r) {
        heard.push_back(std::string(p ? "inner" : "null") + " " + std::to_string(r));
    });
    EXPECT_THAT(heard, ElementsAre("inner 1"));
}

}  // namespace
}  // namespace MarketTest
