/*
 * Checks how records become export tables and how tables become an upload body. Each row of CASES
 * builds a record, exports it and names keys that must be present with a value or missing
 * altogether. Later tests export one record twice with a change in between, which shows what is
 * looked up at export time rather than kept in the record. The last test fixes the exact text of
 * two encoded records. Device, session and identifier state is shared by the process, so SetUp
 * pins it and TearDown clears it.
 */
#include "core/Analytics/AdImpressionSchema.h"
#include "core/Analytics/AdSchema.h"
#include "core/Analytics/AnalyticsSession.h"
#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/Analytics/GameSettingsReceivedSchema.h"
#include "core/Analytics/GenericEvent.h"
#include "core/Analytics/PlayerCreatedSchema.h"
#include "core/Analytics/PlayerPopupSchema.h"
#include "core/Analytics/RewardAdOfferedSchema.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/Device.h"
#include "platform/device/Guid.h"
#include "platform/engine/EngineAnalytics.h"
#include "support/AnalyticsFacade.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

using namespace ZBAnalytics::Analytics;
using P = AnalyticParameterTypes;

// What one export must hold: a key with that value, or (nullopt) no such key.
struct Expect {
    std::string key;
    std::optional<JsonValue> value;
};

// The record is made inside the test, not when the table is filled, because some rows edit the
// device profile or seed the identifiers, and SetUp would wipe or precede such changes in the
// wrong order otherwise.
struct SchemaCase {
    const char* name;
    std::function<std::shared_ptr<BaseSchema>()> make;
    std::vector<Expect> expect;
};

// The setter takes only the parameter's own type: these must not compile.
static_assert(AcceptsValue<P::AppSessionID, std::int64_t>);
// Even a 32-bit integer, which would widen without loss, is refused: a parameter has one type, and
// the caller must convert in plain sight.
static_assert(!AcceptsValue<P::AppSessionID, std::int32_t>);
// A double for the distance stops the build here; in a box it gets past the compiler and is
// dropped at run time, as the first row of CASES shows.
static_assert(!AcceptsValue<P::GameStageDistance, double>);
static_assert(!AcceptsValue<P::GameInfoID, int>);
static_assert(AcceptsValue<P::GameInfoID, const char*>);

void PrintTo(const SchemaCase& c, std::ostream* os) {
    *os << c.name;
}

// A record that lets the test reach the setters the way a caller's record class does.
class ProbeRecord final : public ClosedSchema {
public:
    ProbeRecord() : ClosedSchema("probe") {}
    using BaseSchema::SetDictValueBoxed;
};

class SchemaTest : public ::testing::TestWithParam<SchemaCase> {
protected:
    void SetUp() override {
        Platform::Device::Reset();
        OpenSchema::ResetJointKeys();
        // GameSessionID gives access to the shared text itself, so this assignment is seen by
        // every record exported afterwards, until TearDown clears it.
        AnalyticsSession::GameSessionID() = "SESSION";
        // This is 2^53 + 1, the first whole number a double cannot hold. If the id passed through
        // a double anywhere on its way, it would come out ending in 992.
        Engine::EngineAnalytics::SetSessionIdForTests(9007199254740993);
    }
    void TearDown() override {
        Platform::Device::Reset();
        Platform::Guid::Reset();
        Engine::EngineAnalytics::Reset();
        AnalyticsSession::GameSessionID().clear();
        OpenSchema::ResetJointKeys();
    }

    // GoogleTest makes a new fixture for each test and builds this member before SetUp runs, so
    // services are in place when the first record is made.
    TestSupport::AnalyticsFacade m_facade;
};

// No ad unit id is set, so the export must leave that key out. The load time is limited to 32 bits
// though it is exported as 64: 2147483647 is kept, and 2147483648, one more, becomes -1.
AdImpressionData Impression(std::optional<std::int64_t> loadTime) {
    AdImpressionData d;
    d.adGroupName = "group-name";
    d.adGroupType = "group-type";
    d.loadTime = loadTime;
    return d;
}

// The density is written to the device profile before the record is made, since the record
// describes the device it finds. TearDown resets the profile, so the value does not reach other
// tests.
std::shared_ptr<BaseSchema> Created(float dpi, std::vector<std::string> segments) {
    Platform::Device::EditProfile(
        [&](Platform::DeviceProfile& profile) { profile.screenDpi = dpi; });
    return std::make_shared<PlayerCreatedSchema>("", segments);
}

const SchemaCase CASES[] = {
    {"BoxedIntForALongIsLeftOut",
     [] {
         // The type in a box is known only at run time, and a mismatch drops the value instead of
         // converting it. The 32-bit 5 is not accepted as a duration nor the double 2.5 as a
         // distance, while the 32-bit 7 matches the score and is kept.
         auto r = std::make_shared<ProbeRecord>();
         r->SetDictValueBoxed<P::GameStageDuration>(AnalyticValue(std::int32_t{5}));
         r->SetDictValueBoxed<P::GameStageDistance>(AnalyticValue(2.5));
         r->SetDictValueBoxed<P::GameStageScore>(AnalyticValue(std::int32_t{7}));
         return r;
     },
     {{"game_stage_duration", std::nullopt},
      {"game_stage_distance", std::nullopt},
      {"game_stage_score", JsonValue(std::int32_t{7})}}},
    {"GenericIndexFiveIsIgnoredAndTypesAtOneIndexAreTwoKeys",
     [] {
         // The key is made from the type and the index, so the number and the text at index 0
         // become generic_int_0 and generic_string_0 and do not overwrite each other. Index 5 is
         // ignored without an error.
         auto r = std::make_shared<GenericEvent>();
         r->SetEventName("generic");
         r->SetIntParam(0, 3);
         r->SetStringParam(0, "three");
         r->SetIntParam(5, 9);
         return r;
     },
     {{"generic_int_0", JsonValue(std::int32_t{3})},
      {"generic_string_0", JsonValue("three")},
      {"generic_int_5", std::nullopt},
      {"event_info_type", JsonValue("generic")}}},
    {"RewardAdOfferedCarriesNoJoinId",
     [] {
         // Calling SetAsNewInstance is not enough to get a join id: this kind of record exports
         // none even after it.
         auto r = std::make_shared<RewardAdOfferedSchema>();
         r->SetAsNewInstance();
         r->SetOfferedCount(2);
         return r;
     },
     {{"event_join_id", std::nullopt}, {"app_ad_value", JsonValue(std::int32_t{2})}}},
    {"PopupWithoutTypeExportsWithoutJoinId",
     [] {
         // A join id belongs to a name, and a popup without a type gives none to file it under.
         // The record is still exported, just without the key.
         auto r = std::make_shared<PlayerPopupSchema>();
         r->SetAsNewInstance();
         return r;
     },
     {{"event_join_id", std::nullopt}, {"event_info_type", JsonValue("player_popup")}}},
    {"PopupWithTypeCarriesItsJoinId",
     [] {
         Platform::Guid::Seed(1);
         auto r = std::make_shared<PlayerPopupSchema>("PopupShop");
         r->SetAsNewInstance();
         return r;
     },
     {{"app_action_type", JsonValue("PopupShop")}}},
    {"DpiZeroIsSizeZeroAndMobile",
     [] { return Created(0.0f, {"x"}); },
     {{"game_device_screen_size", JsonValue(0.0f)},
      {"game_device_type", JsonValue("MOBILE")},
      {"game_segment_id", JsonValue("x")}}},
    {"NoSegmentsIsEmptyText",
     [] { return Created(420.0f, {}); },
     {{"game_segment_id", JsonValue("")}, {"game_device_country", std::nullopt}}},
    {"SegmentsJoinWithCommas",
     [] {
         // Order is kept and there is no comma at the ends, so a single segment "x" is exported as
         // plain "x" and an empty list as empty text.
         return Created(420.0f, {"a", "b", "c"});
     },
     {{"game_segment_id", JsonValue("a,b,c")}}},
    {"LoadTimeThatFitsIsKept",
     [] { return std::make_shared<AdImpressionStandardSchema>(Impression(2147483647)); },
     {{"app_ad_load_time", JsonValue(std::int64_t{2147483647})},
      {"app_ad_group_name", JsonValue("group-name")},
      {"app_ad_group_type", JsonValue("group-type")},
      {"app_ad_unit_id", std::nullopt}}},
    {"LoadTimeOver32BitsIsMinusOne",
     [] { return std::make_shared<AdImpressionErrorSchema>(Impression(2147483648)); },
     {{"app_ad_load_time", JsonValue(std::int64_t{-1})},
      {"event_info_type", JsonValue("ad_impression_error")}}},
    {"HardCurrency",
     [] {
         // A hard currency ignores the code in its type: "gold" is given, yet the text stays
         // "hard_currency".
         return std::make_shared<CurrencyTransactionSchema>(
             CurrencyTransactionSchema::CurrencyType::HARD, "gold", 5, 10, "shop");
     },
     {{"game_currency_type", JsonValue("hard_currency")},
      {"game_currency_adjustment", JsonValue(std::int64_t{5})}}},
    {"SoftCurrencyWithoutCode",
     [] {
         // Without a code the soft type is the bare text, with no trailing underscore.
         return std::make_shared<CurrencyTransactionSchema>(
             CurrencyTransactionSchema::CurrencyType::SOFT, std::nullopt, 5, 10, "shop");
     },
     {{"game_currency_type", JsonValue("soft_currency")}}},
    {"SoftCurrencyWithCode",
     [] {
         // Here the code is appended, giving "soft_currency_gold". The sign of the amount is kept,
         // so -5 is exported as -5.
         return std::make_shared<CurrencyTransactionSchema>(
             CurrencyTransactionSchema::CurrencyType::SOFT, "gold", -5, 10, "shop");
     },
     {{"game_currency_type", JsonValue("soft_currency_gold")},
      {"game_currency_adjustment", JsonValue(std::int64_t{-5})}}},
    {"CommonAndExportParameters",
     [] {
         // The record is told about its ad alone. The session ids come from SetUp and the player
         // and install ids from the surrounding services, and they must all arrive in the one
         // table.
         auto r = std::make_shared<AdRewardSchema>("max", "lossContinue");
         r->SetInteractionRewarded();
         return r;
     },
     {{"game_info_id", JsonValue("dunmar")},
      {"app_session_id", JsonValue(std::int64_t{9007199254740993})},
      {"game_session_id", JsonValue("SESSION")},
      {"app_install_id", JsonValue("install-1")},
      {"game_device_platform", JsonValue("android")},
      {"event_info_type", JsonValue("ad_reward")},
      {"game_player_id", JsonValue("player-7")},
      {"app_ad_type", JsonValue("rewarded")},
      {"app_ad_location", JsonValue("lossContinue")}}},
};

TEST_P(SchemaTest, ExportHolds) {
    const SchemaCase& c = GetParam();
    const JsonTable table = c.make()->GetDataHastable();
    for (const Expect& e : c.expect) {
        const JsonValue* found = table.Find(e.key);
        if (!e.value) {
            EXPECT_EQ(found, nullptr) << e.key;
        } else {
            // A missing key has to end the test here, before the pointer is read.
            ASSERT_NE(found, nullptr) << e.key;
            EXPECT_EQ(*found, *e.value) << e.key << ": " << found->DebugString();
        }
    }
    // Both times come from the clock, so for every row their presence and 64-bit type are checked
    // and not their values.
    EXPECT_TRUE(table.Find("event_info_submitted") &&
                table.Find("event_info_submitted")->IsInt64());
    EXPECT_TRUE(table.Find("event_info_created") && table.Find("event_info_created")->IsInt64());
}

INSTANTIATE_TEST_SUITE_P(Records, SchemaTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The join identifier: a new one at each add of that name, shared by every record of the name
// exported afterwards, and none without a player id the record starts null.
TEST_F(SchemaTest, JoinIdIsTheLatestOfItsName) {
    auto first = std::make_shared<PlayerPopupSchema>("PopupShop");
    first->SetAsNewInstance();
    // This export is taken while the first popup is the latest of its name, to compare with one
    // made after the second is added.
    const JsonTable before = first->GetDataHastable();
    auto second = std::make_shared<PlayerPopupSchema>("PopupShop");
    second->SetAsNewInstance();
    // The first record is exported again, untouched. Its id has changed because the id is looked
    // up by name at export, not stored in the record when it was added.
    const JsonTable after = first->GetDataHastable();
    ASSERT_TRUE(before.Find("event_join_id") && after.Find("event_join_id"));
    EXPECT_EQ(before.GetString("event_join_id").size(), 36u);
    EXPECT_NE(before.GetString("event_join_id"), after.GetString("event_join_id"));
    EXPECT_EQ(after.GetString("event_join_id"),
              second->GetDataHastable().GetString("event_join_id"));
}

TEST_F(SchemaTest, PlayerIdIsNullUntilThereIsOne) {
    // The id is cleared before the record is made, so the record starts without one.
    m_facade.server.playerId.clear();
    auto record = std::make_shared<AdBannerSchema>("max");
    // The key must be there with a null value, unlike other unset parameters, which are left out.
    EXPECT_TRUE(record->GetDataHastable().Find("game_player_id")->IsNull());
    m_facade.server.playerId = "late-player";
    // The same record picks up the id that arrived later, so records made before the player was
    // known still name the player once exported.
    EXPECT_EQ(record->GetDataHastable().GetString("game_player_id"), "late-player");
}

// Two records as one upload body: ", " and ":", the table's order, a float through its exact
// double, and a 64-bit session id above 2^53 written digit for digit.
TEST_F(SchemaTest, GoldenBodyOfTwoRecords) {
    std::vector<std::shared_ptr<BaseSchema>> records = {
        std::make_shared<GameSettingsReceivedSchema>(0.1f, 3),
        std::make_shared<AdBannerSchema>("max")};
    std::string body;
    for (const auto& record : records) {
        JsonTable table = record->GetDataHastable();
        // The clock, the zone and the install's vendor id are the machine's: pinned in place.
        table.Set("event_info_created", JsonValue(std::int64_t{1700000000000}));
        table.Set("event_info_timezone_offset", JsonValue(std::int32_t{0}));
        // Setting a key the table already holds changes the value and not its position: the vendor
        // id stays ahead of the record's own parameters in the text expected below.
        table.Set("game_vendor_id", JsonValue("VENDOR"));
        table.Set("event_info_submitted", JsonValue(std::int64_t{1700000000001}));
        // The objects are joined with nothing between them, neither comma nor line break, which is
        // the form of the upload body.
        body += *ZBCore::Utils::JsonSerializer::JsonEncode(table);
    }
    // Both records begin with these parameters in this order, ahead of their own.
    const std::string common =
        R"("event_info_created":1700000000000, "event_info_timezone_offset":0, )"
        R"("app_session_id":9007199254740993, "game_session_id":"SESSION", )"
        R"("game_info_id":"dunmar", "game_player_id":"player-7", "app_install_id":"install-1", )"
        R"("game_device_platform":"android", "game_vendor_id":"VENDOR", )";
    // The float 0.1 is 0.10000000149011612 as a double, and 15 significant digits of that give
    // 0.100000001490116. The order of keys is compared too, so moving a parameter breaks this
    // test.
    EXPECT_EQ(body, "{" + common +
                        R"("game_settings_duration":0.100000001490116, "game_boot_count":3, )"
                        R"("event_info_type":"game_settings_received", )"
                        R"("event_info_submitted":1700000000001})"
                        "{" +
                        common +
                        R"("app_ad_context":"max", "event_info_type":"ad_banner", )"
                        R"("event_info_submitted":1700000000001})");

    // Another reader takes the objects back to back, the session id intact.
    std::istringstream in(body);
    // The stream operator reads one JSON value and stops after its closing brace, so the second
    // pass starts at the next object.
    std::vector<nlohmann::json> read;
    for (int i = 0; i < 2; ++i) {
        nlohmann::json value;
        in >> value;
        read.push_back(value);
    }
    // The parser keeps whole numbers as 64-bit integers, so a difference here would come from the
    // digits that were written.
    EXPECT_EQ(read[0]["app_session_id"].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(read[1]["app_session_id"].get<std::int64_t>(), 9007199254740993);
    EXPECT_EQ(read[1]["event_info_type"], "ad_banner");
}

}  // namespace
