// The store's and the promotions' records read from tables, their small operations and
// conversions, the journal upload's arguments and the registration of their types.

#include "tests/server/TestRecords.h"

#include "core/Debugger.h"
#include "platform/device/Log.h"
#include "server/JSON.h"
#include "server/Requests/Bank.h"
#include "server/Requests/CrossPromotionLocationExtension.h"
#include "server/Requests/CrossPromotionLocationInfo.h"
#include "server/Requests/Currency.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryExtensions.h"
#include "server/Requests/PartialOnlineData.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductExtensions.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "server/Requests/RecordTypes.h"
#include "server/Requests/XPromoCampaign.h"
#include "server/Requests/XPromoCampaignExtensions.h"
#include "server/Requests/XPromoCreative.h"
#include "server/Requests/XPromoCreativeExtensions.h"
#include "server/ServerObjectFactory.h"

#include <gmock/gmock.h>

#include <mutex>
#include <ostream>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace R = ZBServer::Requests;

// Decodes the JSON text of a test and returns its table. EXPECT is used because gtest's ASSERT
// macros need a function returning void; text that is not a table therefore marks the test failed
// and goes on with an empty table.
JsonTable Table(std::string_view text) {
    JsonValue value = JSON::JsonDecode(text);
    EXPECT_TRUE(value.IsTable()) << text;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// Makes a default record of type T and fills it from the decoded text. The caller owns the result;
// where a test writes Parse(...)->field in one expression, the record lives until that expression
// ends, so nothing may keep a pointer into it.
template <class T>
std::unique_ptr<T> Parse(std::string_view text) {
    auto record = std::make_unique<T>();
    record->ParseResponse(Table(text), true);
    return record;
}

// A value that cannot be encoded becomes a marker text, so the comparison fails with a readable
// message and no empty optional is dereferenced.
std::string Encode(const JsonValue& value) {
    return JSON::JsonEncode(value).value_or("(unencodable)");
}

// Keeps the warnings the records log.
class WarningLog {
public:
    // The sink holds this object's address, so the log must stay in scope for as long as records
    // may write to it, and it catches only what is logged after this point.
    WarningLog() {
        Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view, std::string_view message) {
                // Other levels are dropped, so a test that counts lines counts warnings alone.
                if (level != Platform::LogLevel::Warning) return;
                std::lock_guard lock(m_mutex);
                m_lines.emplace_back(message);
            });
    }
    // Puts an empty sink in place before the members go away; otherwise a later log line would
    // call into a destroyed object.
    ~WarningLog() { Platform::Log::SetSink({}); }
    // Returns a copy made under the lock, so the caller can read it while the sink goes on
    // appending.
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Adds nothing of its own: it gives these tests their suite name and inherits the reset of
// mappings, registrations and events around each test.
class StoreAndPromotionRecordsTest : public ServerObjectTest {};

// ---- records read from tables

TEST_F(StoreAndPromotionRecordsTest, CamelCaseKeysAreReadOnlyUnderThoseKeys) {
    // The outer key extra_data is snake case while the keys inside it are camel case. Of the two
    // inner keys here only levelUnlockRequirement is spelled as expected, so 6 arrives and the 4
    // is ignored.
    auto product = Parse<R::Product>(R"({
        "currency_code": "snake", "price_country": "snake",
        "extra_data": {"reward_video_requirement": 4, "levelUnlockRequirement": 6}})");
    EXPECT_FALSE(product->currencyCode);
    EXPECT_FALSE(product->priceCountry);
    // ASSERT stops the test here, since the next lines dereference the pointer.
    ASSERT_NE(product->extraData, nullptr);
    // The field keeps 0 because reward_video_requirement matches no key.
    EXPECT_EQ(product->extraData->rewardVideoRequirement, 0);
    EXPECT_EQ(product->extraData->levelUnlockRequirement, 6);

    product = Parse<R::Product>(
        R"({"currencyCode": "USD", "priceCountry": "GB",
            "extra_data": {"rewardVideoRequirement": 4}})");
    EXPECT_EQ(product->currencyCode, "USD");
    EXPECT_EQ(product->priceCountry, "GB");
    EXPECT_EQ(product->extraData->rewardVideoRequirement, 4);
}

TEST_F(StoreAndPromotionRecordsTest, AbsentAndEmptyListsStayNone) {
    // An empty list in the table reads the same as a missing one: the optional stays without a
    // value, so callers have one "no list" state to handle.
    EXPECT_FALSE(Parse<R::Currency>(R"({"purchase_rules": []})")->purchaseRules);
    EXPECT_FALSE(Parse<R::Product>(R"({"costs": []})")->costs);
    auto offer = Parse<R::ProductSpecialOffer>(R"({"repeat_count": -1, "cooldown_timer": 5})");
    EXPECT_EQ(offer->repeatCount, -1);
    EXPECT_FALSE(offer->triggers);
    EXPECT_FALSE(offer->locations);
    // A cooldown beyond 32 bits is kept.
    EXPECT_EQ(Parse<R::ProductSpecialOffer>(R"({"cooldown_timer": 8640000000})")->cooldownTimer,
              8640000000);
}

TEST_F(StoreAndPromotionRecordsTest, DocumentsCarryTheirDocumentKeysButAPurchaseRuleDoesNot) {
    const std::string_view document =
        R"({"object_id": "x", "object_type": "t", "created_on": 2, "updated_on": 3})";
    EXPECT_EQ(Parse<R::Bank>(document)->objectID, "x");
    EXPECT_EQ(Parse<R::XPromoCampaign>(document)->updatedOn, 3);
    EXPECT_EQ(Parse<R::XPromoCreative::Stage>(document)->createdOn, 2);
    // The rule is given an object_id on purpose: the field exists on the record, but no key leads
    // to it.
    auto rule = Parse<R::PurchaseRule>(
        R"({"object_id": "x", "product_code": "p", "multiplier": 2, "quantity": 3})");
    EXPECT_FALSE(rule->objectID);
    EXPECT_EQ(rule->productCode, "p");
    // Writing follows the same key map as reading, so object_id does not come back out either.
    EXPECT_EQ(Encode(JsonValue(rule->GenerateHashTable())),
              R"({"product_code":"p", "multiplier":2, "quantity":3})");
}

TEST_F(StoreAndPromotionRecordsTest, InventoryBalanceIsZeroWithoutBalancesOrTheCode) {
    auto missing = Parse<R::Inventory>(R"({"player_id": "p"})");
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(missing.get(), "wheels_1"), 0);
    // One balance is a number and one is a text; the text "3" is expected to be read as the number
    // 3.
    auto held = Parse<R::Inventory>(R"({"balances": {"wheels_1": 2, "paint_1": "3"}})");
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(held.get(), "wheels_1"), 2);
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(held.get(), "paint_1"), 3);
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(held.get(), "grill_1"), 0);
    // A null inventory counts as one that holds nothing.
    EXPECT_EQ(R::InventoryExtensions::GetInventoryItemBalance(nullptr, "wheels_1"), 0);
}

// ---- products

TEST_F(StoreAndPromotionRecordsTest, CostsAndSideEffectsOfAProduct) {
    // The null entry among the side effects checks that the loops over them step past it.
    auto product = Parse<R::Product>(R"({
        "costs": [{"value": 50, "related_code": "coins"}, {"value": 9, "related_code": "gems"}],
        "side_effects": [{"quantity": 5, "related_code": "coins"},
                         {"quantity": 1, "related_code": "wheels_1"},
                         null,
                         {"quantity": 10, "related_code": "coins"}]})");
    using E = R::ProductExtensions;
    // The first cost decides both amount and currency; the second one, 9 gems, is not looked at.
    EXPECT_EQ(E::GetCost(product.get()), 50);
    EXPECT_EQ(E::GetCostCurrency(product.get()), "coins");
    // All entries with the code are summed: 5 + 10 = 15, with wheels_1 and the null left out.
    EXPECT_EQ(E::GetCurrencyQuantity(product.get(), "coins"), 15);
    // The gems appear only among the costs, and costs do not count towards what the product gives.
    EXPECT_EQ(E::GetCurrencyQuantity(product.get(), "gems"), 0);
    // The codes keep their order and their repeats, so coins is listed twice, and currencies are
    // listed along with items.
    EXPECT_THAT(E::GetInventoryItemCodes(product.get()), ElementsAre("coins", "wheels_1", "coins"));

    auto none = Parse<R::Product>(R"({"costs": [], "side_effects": []})");
    // No cost gives -1, which keeps it apart from a product that costs 0. A null product gives the
    // same below.
    EXPECT_EQ(E::GetCost(none.get()), -1);
    EXPECT_EQ(E::GetCostCurrency(none.get()), "");
    EXPECT_THAT(E::GetInventoryItemCodes(none.get()), IsEmpty());
    EXPECT_EQ(E::GetCost(nullptr), -1);

    // Content with huge quantities gives the largest amount, not a wrapped one.
    auto huge = Parse<R::Product>(
        R"({"side_effects": [{"quantity": 2000000000, "related_code": "c"},
                             {"quantity": 2000000000, "related_code": "c"}]})");
    // The sum is 4000000000, above the 32-bit maximum of 2147483647, so the result stops at that
    // maximum. Plain 32-bit wrapping would give -294967296.
    EXPECT_EQ(E::GetCurrencyQuantity(huge.get(), "c"), 2147483647);
}

// ---- promotion conversions

struct TextCase {
    const char* json;  // the record's table
    // Held as an int so that one struct serves the campaign, ad and asset type enums.
    int expected;
};

TEST_F(StoreAndPromotionRecordsTest, CampaignTypesAdTypesAndOrientations) {
    using C = R::XPromoCampaignExtensions;
    using K = R::XPromoCreativeExtensions;
    // Matching is exact, letter case included: "ML" ends up as DISABLED just like an unknown or a
    // missing type.
    const TextCase campaigns[] = {
        {R"({"campaign_type": "ml"})", C::ORDERED},
        {R"({"campaign_type": "testing"})", C::TESTING},
        {R"({"campaign_type": "boost"})", C::BOOST},
        {R"({"campaign_type": "ML"})", C::DISABLED},
        {R"({"campaign_type": "other"})", C::DISABLED},
        {R"({})", C::DISABLED},
    };
    for (const TextCase& c : campaigns)
        EXPECT_EQ(C::GetCampaignType(*Parse<R::XPromoCampaign>(c.json)), c.expected) << c.json;
    // Here the fallback is a real kind: "RV" in capitals and a missing type both become BANNER,
    // with no value that tells them from a true banner.
    const TextCase adTypes[] = {
        {R"({"ad_type": "int"})", K::INTERSTITIAL}, {R"({"ad_type": "rv"})", K::REWARD},
        {R"({"ad_type": "ban"})", K::BANNER},       {R"({"ad_type": "bigban"})", K::BIG_BANNER},
        {R"({"ad_type": "RV"})", K::BANNER},        {R"({})", K::BANNER},
    };
    for (const TextCase& c : adTypes)
        EXPECT_EQ(K::GetAdType(*Parse<R::XPromoCreative>(c.json)), c.expected) << c.json;
    EXPECT_EQ(K::GetOrientation(*Parse<R::XPromoCreative>(R"({"orientation": "landscape"})")),
              K::LANDSCAPE);
    // The capital letter keeps this from matching, so it falls back to PORTRAIT, the same answer
    // as for no orientation at all.
    EXPECT_EQ(K::GetOrientation(*Parse<R::XPromoCreative>(R"({"orientation": "Landscape"})")),
              K::PORTRAIT);
    EXPECT_EQ(K::GetOrientation(*Parse<R::XPromoCreative>(R"({})")), K::PORTRAIT);
}

TEST_F(StoreAndPromotionRecordsTest, AStageOfAnUnknownAssetTypeIsRefusedNotTakenForAPage) {
    using K = R::XPromoCreativeExtensions;
    const TextCase known[] = {
        {R"({"asset_type": "html5"})", K::HTML5}, {R"({"asset_type": "gif"})", K::GIF},
        {R"({"asset_type": "jpg"})", K::JPG},     {R"({"asset_type": "mp4"})", K::MP4},
        {R"({"asset_type": "png"})", K::PNG},
    };
    for (const TextCase& c : known) {
        // A new log for each round, so the check for no warnings concerns this case only.
        WarningLog log;
        EXPECT_EQ(K::GetAssetType(*Parse<R::XPromoCreative::Stage>(c.json)), c.expected) << c.json;
        EXPECT_THAT(log.Lines(), IsEmpty()) << c.json;
    }
    // Three ways to be unknown: a type not in the list, a known one in the wrong letter case, and
    // none at all.
    const char* const unknown[] = {R"({"url": "https://cdn/x.svg", "asset_type": "svg"})",
                                   R"({"url": "https://cdn/x", "asset_type": "HTML5"})",
                                   R"({"url": "https://cdn/x"})"};
    for (const char* json : unknown) {
        WarningLog log;
        EXPECT_EQ(K::GetAssetType(*Parse<R::XPromoCreative::Stage>(json)), K::UNKNOWN) << json;
        // Exactly one warning per stage, and ASSERT because the next lines index the first line.
        ASSERT_EQ(log.Lines().size(), 1u) << json;
        EXPECT_THAT(log.Lines()[0], HasSubstr("refused"));
        // The looked-for text is the common start of the three urls, so each warning must say
        // which stage it is about.
        EXPECT_THAT(log.Lines()[0], HasSubstr("https://cdn/x"));
    }
}

TEST_F(StoreAndPromotionRecordsTest, TimerValuesMatchTheLowerCaseNameExactly) {
    using K = R::XPromoCreativeExtensions;
    auto stage = Parse<R::XPromoCreative::Stage>(
        R"({"timers": [{"key": "skip", "value": 5000}, {"key": "close", "value": 10000},
                       {"key": "close", "value": 1}]})");
    // Two timers are named close; the first in the list wins, so the answer is 10000 and not 1.
    EXPECT_EQ(K::GetTimerValue(*stage, K::CLOSE), 10000);
    EXPECT_EQ(K::GetTimerValue(*stage, K::SKIP), 5000);
    // -1 means that no such timer is set, which leaves 0 free as a real value.
    EXPECT_EQ(K::GetTimerValue(*stage, K::DURATION), -1);
    auto capital = Parse<R::XPromoCreative::Stage>(R"({"timers": [{"key": "Skip", "value": 5}]})");
    EXPECT_EQ(K::GetTimerValue(*capital, K::SKIP), -1);
    EXPECT_EQ(K::GetTimerValue(*Parse<R::XPromoCreative::Stage>("{}"), K::CLOSE), -1);
}

TEST_F(StoreAndPromotionRecordsTest, DebugTablesUseFieldNames) {
    auto campaign = Parse<R::XPromoCampaign>(
        R"({"object_id": "c1", "xpromo_creative_id": "k", "max_bid": 0.5, "campaign_type": "ml"})");
    const std::optional<JsonTable> table = R::XPromoCampaignExtensions::GetHashtable(*campaign);
    ASSERT_TRUE(table);
    // The report is keyed by the names of the fields, not by the keys the server sends:
    // xpromo_creative_id comes back as creativeID, and max_bid as bid.
    EXPECT_EQ(table->GetString("creativeID"), "k");
    EXPECT_EQ(table->GetString("type"), "ml");
    EXPECT_EQ(table->GetString("objectID"), "c1");
    EXPECT_DOUBLE_EQ(table->GetDouble("bid"), 0.5);
    EXPECT_FALSE(table->Contains("max_bid"));

    auto creative = Parse<R::XPromoCreative>(
        R"({"name": "n", "stages": [{"url": "u", "timers": [{"key": "close", "value": 3}]}]})");
    const std::optional<JsonTable> report = R::XPromoCreativeExtensions::GetHashtable(*creative);
    ASSERT_TRUE(report);
    const JsonList* stages = report->GetList("stages");
    // The null check comes first, so Size is not called on a missing list.
    ASSERT_TRUE(stages && stages->Size() == 1);
    const JsonTable* stage = (*stages)[0].AsTable();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetString("url"), "u");
    // An unset field is still listed, with a null value. Find must return an entry here, since its
    // result is dereferenced.
    EXPECT_TRUE(stage->Find("assetType")->IsNull());
    EXPECT_EQ(stage->GetList("timers")->Size(), 1u);
}

// ---- location parameters

TEST_F(StoreAndPromotionRecordsTest, LocationParametersTakeOnlyTheirOwnKind) {
    using X = R::CrossPromotionLocationExtension;
    // Without custom_settings every name is missing, so the fallback comes back; a null location
    // is treated likewise in the next check.
    auto none = Parse<R::CrossPromotionLocationInfo>(R"({"name": "Boot"})");
    EXPECT_TRUE(X::GetParam<bool>(none.get(), "loopList", true));
    EXPECT_EQ(X::GetParam<std::int32_t>(nullptr, "coolDown", 9), 9);

    auto location = Parse<R::CrossPromotionLocationInfo>(R"({"name": "Boot", "custom_settings": {
        "loopList": false, "bootsBetween": 3, "coolDown": 30000.0, "timeBefore": 8589934592,
        "label": "x", "nothing": null, "table": {"a": 1}}})");
    // Each fallback here differs from the stored value, so a pass shows that the value came from
    // the table. Returning true would mean that the stored false had been taken for missing.
    EXPECT_FALSE(X::GetParam<bool>(location.get(), "loopList", true));
    EXPECT_EQ(X::GetParam<std::int32_t>(location.get(), "bootsBetween", 0), 3);
    EXPECT_EQ(X::GetParam<std::string>(location.get(), "label", "d"), "x");
    EXPECT_EQ(X::GetParam<JsonTable>(location.get(), "table", {}).GetInt("a"), 1);
    // A null entry counts as no entry and gives the fallback.
    EXPECT_TRUE(X::GetParam<bool>(location.get(), "nothing", true));
    EXPECT_EQ(X::GetParam<std::int32_t>(location.get(), "absent", 4), 4);

    // Present but of another kind: the fallback, with a line that names it.
    WarningLog log;
    // 30000.0 is a floating-point number, and it is not converted even though it is a whole one.
    EXPECT_EQ(X::GetParam<std::int32_t>(location.get(), "coolDown", 5), 5);
    // 8589934592 is 2 to the power 33, too large for 32 bits. Cutting it down would give 0, so 6
    // shows that the value was turned away whole.
    EXPECT_EQ(X::GetParam<std::int32_t>(location.get(), "timeBefore", 6), 6);
    // The stored 3 is not read as true.
    EXPECT_FALSE(X::GetParam<bool>(location.get(), "bootsBetween", false));
    const std::vector<std::string> lines = log.Lines();
    // One line for each of the three lookups above; ASSERT guards the index below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], HasSubstr("coolDown"));
}

// ---- the journal upload's arguments

TEST_F(StoreAndPromotionRecordsTest, JournalArgumentsWithoutReturnedTypesAndWithABadEntry) {
    using Mutation = R::PartialOnlineData::Mutation;
    // Must exist before UpdateArgs runs, or the warning about the bad entry would be missed.
    WarningLog log;
    const R::PartialOnlineData::PartialOnlineDataOptions options(
        {Mutation{3, 10, "transaction", "none", Mutation::BANK, "coins"},
         Mutation{4, 1, "transaction", "x", static_cast<Mutation::ObjectType>(7), "k"},
         Mutation{5, -1, "transaction", std::nullopt, Mutation::INVENTORY, "paint_1"}},
        std::nullopt);
    JsonTable args;
    options.UpdateArgs(args);
    // With std::nullopt the key is left out altogether; the empty vector further down writes the
    // key with an empty list.
    EXPECT_FALSE(args.Contains("returned_object_types"));
    // Entry 4 is dropped and its neighbours 3 and 5 keep their order and indexes, so the indexes
    // may have gaps. The object type picks the name of the last parameter, currency_code for a
    // bank and item_code for an inventory, and a missing description is written as null.
    EXPECT_EQ(
        Encode(*args.Find("queue")),
        R"([{"mutation_index":3, "object_type":"bank", "parameters":{"type":"transaction", )"
        R"("amount":10, "description":"none", "currency_code":"coins"}}, )"
        R"({"mutation_index":5, "object_type":"base_inventory", "parameters":)"
        R"({"type":"transaction", "amount":-1, "description":null, "item_code":"paint_1"}}])");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("journal entry 4"));

    // The base options come first and go with it.
    R::PartialOnlineData::PartialOnlineDataOptions paged({}, std::vector<std::string>{});
    // Set after construction, so the options are read when UpdateArgs is called. The limit and the
    // sort order are not set here and show their defaults.
    paged.hitsSize = 0;
    JsonTable pagedArgs;
    paged.UpdateArgs(pagedArgs);
    EXPECT_EQ(Encode(JsonValue(pagedArgs)),
              R"({"limit":1000, "sort_by":"new", "hits_size":0, "queue":[], )"
              R"("returned_object_types":[]})");
}

// ---- registration

TEST_F(StoreAndPromotionRecordsTest, TheTypesAreRegisteredInOrderAndAGameTypeKeepsItsName) {
    // The game's own bank record, registered first.
    ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
    // The name bank is already taken by the test's own Bank, so this call has to leave that entry
    // alone and add the rest behind it.
    R::RegisterStoreAndPromotionRecords();
    EXPECT_THAT(ZBServer::ServerObjectFactory::GetRegisteredTypes(),
                ElementsAre("bank", "product", "currency", "product_category", "inventory_item",
                            "base_inventory", "inventory_group", "inventory_item_category",
                            "purchase_rule", "item_rarity", "mutation_history_data",
                            "product_special_offer", "cross_promotion_ad",
                            "cross_promotion_location", "xpromo_struct", "xpromo_creative"));
    // The pointer from CreateInstance is a temporary that lives until the end of the check, so the
    // cast result may only be compared, not kept.
    EXPECT_NE(dynamic_cast<Bank*>(ZBServer::ServerObjectFactory::CreateInstance("bank").get()),
              nullptr);
    // Having lost the name to the game's class, the library's own bank class has no registered
    // name at all.
    EXPECT_FALSE(ZBServer::ServerObjectFactory::GetObjectType<R::Bank>());
    EXPECT_EQ(ZBServer::ServerObjectFactory::GetObjectType<R::XPromoCreative>(), "xpromo_creative");
    EXPECT_FALSE(ZBServer::ServerObjectFactory::IsRegistered("xpromo_campaign"));
}

}  // namespace
}  // namespace ServerTest
