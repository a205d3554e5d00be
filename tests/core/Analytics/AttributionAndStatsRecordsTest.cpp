/*
 * Checks what the attribution, consent, notification, optimisation and game-over records export. A
 * row of CASES builds a record inside the test and lists keys with the values they must have, or
 * keys that must be missing; keys the row does not name are ignored. The separate tests at the end
 * cover values taken from elsewhere: a boot count, a device id and a join id. The sources of these
 * are shared by the whole process, so they are set up before the record is made.
 */
#include "core/Analytics/AppsFlyerStartCalledSchema.h"
#include "core/Analytics/AttributionConversionSchema.h"
#include "core/Analytics/GameOverStatsSchema.h"
#include "core/Analytics/IDFAAnsweredSchema.h"
#include "core/Analytics/MLOptimiseSchema.h"
#include "core/Analytics/PlayerCreatedSchema.h"
#include "core/Analytics/PlayerNotificationSchema.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Guid.h"
#include "support/AnalyticsFacade.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using namespace ZBAnalytics::Analytics;

struct Expect {
    std::string key;
    std::optional<JsonValue> value;  // nullopt: no such key
};

// The row holds a function rather than a record because CASES is filled before any test starts.
// The record is built when the test calls make, after SetUp has cleared the joint keys.
struct RecordCase {
    const char* name;
    std::function<std::shared_ptr<BaseSchema>()> make;
    std::vector<Expect> expect;
};

// GoogleTest finds this by the namespace of its argument and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class AttributionAndStatsRecordsTest : public ::testing::TestWithParam<RecordCase> {
protected:
    // Joint keys are static and outlive a fixture. Clearing them both before and after keeps a
    // join id from passing between tests, whatever order they run in.
    void SetUp() override { OpenSchema::ResetJointKeys(); }
    void TearDown() override {
        Platform::Guid::Reset();
        OpenSchema::ResetJointKeys();
    }
    TestSupport::AnalyticsFacade m_facade;
};

// The value 0.25 is exact in binary, so the exported float can be compared for equality.
std::shared_ptr<BaseSchema> Conversion() {
    auto r = std::make_shared<AppsFlyerConversionSchema>("conversion_value");
    r->SetDescription("REVENUE");
    r->SetValue(2);
    r->SetCummulativeValue(0.25f);
    return r;
}

std::shared_ptr<BaseSchema> Stats() {
    // The seed comes before SetAsNewInstance so that identifiers drawn from here on are
    // repeatable; TearDown resets the source again.
    Platform::Guid::Seed(3);
    auto r = std::make_shared<GameOverStatsSchema>("level-a", 4, "stage-b", 2);
    r->SetAsNewInstance();
    r->SetGameStageOutcome(GameOverStatsSchema::CompletedStatus::SKIPPED);
    // Five thousand million is above 2,147,483,647, the largest 32-bit integer, so this duration
    // survives only if it stays 64 bits wide all the way to the export.
    r->SetGameStageDuration(5000000000LL);
    r->SetGameStageEnvObjectDamage(7);
    r->SetGameStageRewardUsed(true);
    return r;
}

// A row with nullopt is as much a check as one with a value: a field that was never set must be
// left out, not exported as zero or empty text. The stage outcome shows an enumerator turned into
// text, with SKIPPED exported as "skipped".
const RecordCase CASES[] = {
    {"StartCalledWithoutUseStatsLeavesTheBootCountOut",
     [] { return std::make_shared<AppsFlyerStartCalledSchema>(); },
     {{"event_info_type", JsonValue("game_appsflyer_start_called")},
      {"game_boot_count", std::nullopt}}},
    {"AppsFlyerConversionSetsItsFour",
     Conversion,
     {{"event_info_type", JsonValue("appsflyer_conversion")},
      {"app_attribution_type", JsonValue("conversion_value")},
      {"app_attribution_context", JsonValue("REVENUE")},
      {"app_attribution_value", JsonValue(std::int32_t{2})},
      {"app_attribution_cummulative", JsonValue(0.25f)}}},
    {"TenjinConversionHasItsOwnName",
     [] { return std::make_shared<TenjinConversionSchema>("install"); },
     {{"event_info_type", JsonValue("tenjin_conversion")},
      {"app_attribution_type", JsonValue("install")},
      {"app_attribution_value", std::nullopt}}},
    {"IdfaAnswer",
     [] { return std::make_shared<IDFAAnsweredSchema>(false); },
     {{"event_info_type", JsonValue("idfa_answered")}, {"app_action_accepted", JsonValue(false)}}},
    {"NotificationAcceptedInLowerCase",
     [] {
         // The acceptance is passed as an enumerator, and its text in the export is part of the
         // record's format: ACCEPTED must come out as "accepted".
         return std::make_shared<PlayerNotificationSchema>(
             PlayerNotificationSchema::PushNotificationAcceptance::ACCEPTED);
     },
     {{"event_info_type", JsonValue("player_notification")},
      {"app_action_context", JsonValue("accepted")}}},
    {"NotificationRejectedInLowerCase",
     [] {
         return std::make_shared<PlayerNotificationSchema>(
             PlayerNotificationSchema::PushNotificationAcceptance::REJECTED);
     },
     {{"app_action_context", JsonValue("rejected")}}},
    {"MlOptimiseKeepsEachTextUnderItsName",
     [] { return std::make_shared<MLOptimiseSchema>("name", "value", "question", "group"); },
     {{"event_info_type", JsonValue("ml_optimise")},
      {"game_ml_name", JsonValue("name")},
      {"game_ml_value", JsonValue("value")},
      {"game_ml_question", JsonValue("question")},
      {"game_ml_treatment_group", JsonValue("group")}}},
    {"GameOverStatsJoinsUnderItsTypeName",
     Stats,
     {{"event_info_type", JsonValue("game_over_stats")},
      {"game_level_id", JsonValue("level-a")},
      {"game_stage_id", JsonValue("stage-b")},
      {"game_level_value", JsonValue(std::int32_t{4})},
      {"game_stage_value", JsonValue(std::int32_t{2})},
      {"game_stage_outcome", JsonValue("skipped")},
      {"game_stage_duration", JsonValue(std::int64_t{5000000000LL})},
      {"game_stage_env_object_damage", JsonValue(std::int32_t{7})},
      {"game_stage_reward_used", JsonValue(true)}}},
    {"GameOverStatsWithoutArgumentsHasNoLevel",
     [] { return std::make_shared<GameOverStatsSchema>(); },
     {{"game_level_id", std::nullopt}, {"game_stage_value", std::nullopt}}},
};

TEST_P(AttributionAndStatsRecordsTest, ExportHolds) {
    const RecordCase& c = GetParam();
    const JsonTable table = c.make()->GetDataHastable();
    for (const Expect& e : c.expect) {
        const JsonValue* found = table.Find(e.key);
        if (!e.value) {
            EXPECT_EQ(found, nullptr) << e.key;
        } else {
            // The assertion ends the test on a missing key, because the next line reads through
            // the pointer.
            ASSERT_NE(found, nullptr) << e.key;
            EXPECT_EQ(*found, *e.value) << e.key << ": " << found->DebugString();
        }
    }
}

// The row's name becomes the end of the test's name, so it must be unique among the rows and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, AttributionAndStatsRecordsTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture is the parameterised one, but a plain TEST_F has no row, so GetParam must not be
// called here.
TEST_F(AttributionAndStatsRecordsTest, StartCalledCarriesTheBootCountOfTheUseStatistics) {
    m_facade.save.Initialise(nullptr);
    // The clock is a fixed function, so the statistics do not depend on the time of the run. The
    // save is initialised before the statistics that use it.
    ZBCore::Stats::UseStatsManager stats([] { return std::int64_t{1'700'000'000'000}; });
    stats.Initialise(&m_facade.save);
    // The record is given no boot count and finds the statistics through this shared access. It is
    // emptied, then filled, before the record is made; without statistics the key is left out, as
    // the first row of CASES shows.
    ZBCore::Ziroduzi::Reset();
    ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_facade.save, &stats, {}, nullptr, nullptr, nullptr,
                                             nullptr, {}, nullptr);
    ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_facade.server, &m_facade.clientAB, nullptr);
    AppsFlyerStartCalledSchema record;
    EXPECT_EQ(record.GameBootCount(), stats.GetNumberOfBoots());
    // A count of at least one rules out a match between two zeros.
    EXPECT_GE(record.GameBootCount(), 1);
    EXPECT_NE(record.GetDataHastable().Find("game_boot_count"), nullptr);
}

// The new player's record names the install-attribution SDK's id of the device.
TEST_F(AttributionAndStatsRecordsTest, PlayerCreatedCarriesTheAttributionDeviceId) {
    Platform::AnalyticsSdks::Script script;
    script.seed = 42;
    // The script is set before the record is made, so the record and the direct call below see the
    // same seeded device id.
    Platform::AnalyticsSdks::SetScript(script);
    PlayerCreatedSchema record("", {});
    EXPECT_EQ(record.AppsFlyerID(), Platform::AnalyticsSdks::Attribution().GetDeviceId());
    // Two empty ids would also be equal, so the id must hold something.
    EXPECT_FALSE(record.AppsFlyerID().empty());
    // TearDown does not touch the SDK script, so the test puts it back itself.
    Platform::AnalyticsSdks::Reset();
}

// The join identifier of the stats record is the one its type name holds.
TEST_F(AttributionAndStatsRecordsTest, GameOverStatsCarriesItsJoinId) {
    // The cast holds because Stats makes a GameOverStatsSchema and returns it as its base.
    auto record = std::static_pointer_cast<GameOverStatsSchema>(Stats());
    const JsonTable table = record->GetDataHastable();
    const JsonValue* join = table.Find("event_join_id");
    ASSERT_NE(join, nullptr);
    // A GUID in text is 32 hexadecimal digits and four hyphens, 36 characters.
    EXPECT_EQ(join->AsString().size(), 36u);
}

}  // namespace
