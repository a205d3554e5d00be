/*
 * Checks the AppsFlyer provider and its conversion-value manager against a fake server, a scripted
 * SDK and recorded analytics. SetUp builds the surroundings through Boot; a case then calls Start
 * for the whole provider, or Values for a conversion manager alone. The cases sit in one table of
 * names and functions, and a single parameterised test runs each on its own fixture. They drive
 * the code by raising static events or calling it directly, and read the outcome from the SDK log,
 * the save data and the records. As the events and the facade are global, they are reset around
 * every case. Two plain tests at the end check the arithmetic without the fixture.
 */
#include "core/Analytics/AppsFlyerStartCalledSchema.h"
#include "core/Analytics/AttributionConversionSchema.h"
#include "core/SaveData/Buckets/BucketAttribution.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IGDPR.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/HeadlessHost.h"
#include "server/ServerEvents.h"
#include "services/attribution/AppsFlyerConversionDataListener.h"
#include "services/attribution/AppsFlyerProvider.h"
#include "services/attribution/AttributionAdEvents.h"
#include "services/gdpr/GDPREvents.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "support/FakeServer.h"
#include "support/HeldSettings.h"
#include "support/RecordingAnalytics.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace ZBAttribution::Attribution;
using Bucket = ZBCore::SaveData::BucketAttribution;
using Method = AppsFlyerConversionValueManager::ConversionMethod;

// Times in the cases are offsets from this fixed moment, so install age does not depend on the
// real clock.
constexpr std::int64_t INSTALL_MS = 1'700'000'000'000;

struct NoAB final : ZBCore::Services::IClientABTestSystem {
    std::string GetGroupIDFromTestID(const std::string&) const override { return {}; }
};

// Answers come straight from the three flags, so a case changes consent by assignment. Applies and
// answered set with consent left false means a refusal; the default is that GDPR does not apply.
struct Consent final : ZBCore::Services::IGDPRManager {
    bool HasGivenConsent() const override { return consent; }
    bool HasAnsweredGDPR() const override { return answered; }
    bool DoesGDPRApply() const override { return applies; }
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord>) override {}
    void DoOnApplicationPause(bool) override {}
    bool applies = false, answered = false, consent = false;
};

// One process with its data folder, save data, use statistics (installed at INSTALL_MS), consent,
// records and settings behind the facade, and fresh SDK stand-ins (started by hand).
class AttributionTest : public ::testing::Test {
public:
    void SetUp() override {
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_dir.Path());
        Engine::HeadlessHost::Reset();
        // Cases start without a player; one that needs an id assigns it before Start or before
        // raising the new-player event.
        m_server.playerId.clear();
        // Must come before Boot, which initialises the use statistics on this save data.
        m_save.Initialise(nullptr);
        // This is the first boot of the install. A case that calls Boot again is therefore on its
        // second.
        Boot();
        ZBGameSettings::GameSettingsEvents::Reset();
        ZBGDPR::GDPREvents::Reset();
        ZBServer::ServerEvents::Reset();
        AttributionAdEvents::Reset();
        AppsFlyerConversionDataListener::ResetStatics();
        Platform::AnalyticsSdks::Script script;
        // With -1 the SDK does not report that it has started by itself; a case does that with
        // RaiseStarted.
        script.attributionStartedAfterMs = -1;
        Platform::AnalyticsSdks::SetScript(script);
    }
    void TearDown() override {
        // The provider and the manager are destroyed before the events and the facade they use are
        // reset.
        m_provider.reset();
        m_cvm.reset();
        Engine::HeadlessHost::Reset();
        AppsFlyerConversionDataListener::ResetStatics();
        AttributionAdEvents::Reset();
        ZBServer::ServerEvents::Reset();
        ZBGDPR::GDPREvents::Reset();
        ZBGameSettings::GameSettingsEvents::Reset();
        Platform::AnalyticsSdks::Reset();
        ZBCore::Ziroduzi::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
    }

    // A launch of the install: one more boot, the facade around this process's services.
    void Boot() {
        // Only the statistics object is new. m_save is kept, so values stored in one boot can be
        // read in the next.
        m_stats = std::make_unique<ZBCore::Stats::UseStatsManager>([] { return INSTALL_MS; });
        m_stats->Initialise(&m_save);
        // The facade was given the raw address of the earlier m_stats, so it has to be rebuilt
        // whenever that object is replaced.
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, m_stats.get(), {}, nullptr, nullptr,
                                                 nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, &m_ab, nullptr);
        ZBCore::Ziroduzi::InitialiseGDPRZiroduzi(&m_consent);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_records);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }
    // The clock lambda reads m_nowMs on each call, so later changes to the field are seen.
    // Consent, player id and time that should affect the launch must be set before this call.
    AppsFlyerProvider& Start() {
        m_provider = std::make_unique<AppsFlyerProvider>([this] { return m_nowMs; });
        m_provider->Initialise();
        return *m_provider;
    }
    // A conversion-value manager on its own, on this method and table (sending on).
    AppsFlyerConversionValueManager& Values(const char* method, std::vector<float> table,
                                            bool send = true) {
        // The section is filled before the manager is built, so the manager finds its settings
        // without any settings event being raised.
        auto& section = AppsFlyerSection();
        section.conversionMethod = method;
        section.conversionTable = std::move(table);
        section.sendDataToAppsFlyer = send;
        // 86,400,000 ms is 24 hours. m_nowMs starts one second after the install, well inside this
        // window.
        section.attributionWindow = 86'400'000;
        m_cvm = std::make_unique<AppsFlyerConversionValueManager>([this] { return m_nowMs; });
        return *m_cvm;
    }
    ZBGameSettings::GameSettings::AppsFlyerAttributionSettings& AppsFlyerSection() {
        auto& section = m_settings.document->appsFlyerAttributionSettings;
        if (!section)
            section = std::make_unique<ZBGameSettings::GameSettings::AppsFlyerAttributionSettings>();
        return *section;
    }
    Platform::ScriptedAttributionSdk& Sdk() {
        return Platform::AnalyticsSdks::AttributionStandIn();
    }
    // Joins the name and the parameter text of each SendEvent call in order, giving for example
    // "ad_impressions {impressions_count=1}".
    std::vector<std::string> SentEvents() {
        std::vector<std::string> sent;
        for (const auto& call : Sdk().log().Calls())
            if (call.call == "SendEvent") sent.push_back(call.args.at(0) + " " + call.args.at(1));
        return sent;
    }
    ZBCore::Ziroduzi::CoreAccess& Core() { return *ZBCore::Ziroduzi::Core(); }

    TestSupport::TempDir m_dir;
    ZBCore::SaveData::SaveDataManager m_save;
    std::unique_ptr<ZBCore::Stats::UseStatsManager> m_stats;
    TestSupport::FakeServer m_server;
    NoAB m_ab;
    Consent m_consent;
    TestSupport::RecordingAnalytics m_records;
    TestSupport::HeldSettings m_settings{std::make_shared<ZBGameSettings::GameSettings>()};
    std::int64_t m_nowMs = INSTALL_MS + 1000;
    std::unique_ptr<AppsFlyerProvider> m_provider;
    std::unique_ptr<AppsFlyerConversionValueManager> m_cvm;
};

// The check receives the running fixture by reference and works from outside the class, so the
// fixture's members have to be public.
struct AttributionCase {
    const char* name;
    std::function<void(AttributionTest&)> check;
};

// GoogleTest finds this overload through the argument type and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const AttributionCase& c, std::ostream* os) {
    *os << c.name;
}

class AttributionCases : public AttributionTest,
                         public ::testing::WithParamInterface<AttributionCase> {};

const AttributionCase CASES[] = {
    {"FirstBootSetsTheFlagAndStartsOnce",
     [](AttributionTest& t) {
         auto& provider = t.Start();
         EXPECT_TRUE(t.Core().GetBool(Bucket::MIGRATED_TO_APPSFLYER, false));
         EXPECT_TRUE(provider.started());
         EXPECT_EQ(t.Sdk().log().Count("Start"), 1);
         EXPECT_EQ(t.m_records.Of<ZBAnalytics::Analytics::AppsFlyerStartCalledSchema>().size(), 1u);
         EXPECT_NE(provider.conversionValueManager(), nullptr);
         // Tracking consent that arrives after the start must not start the SDK again, so the
         // count stays at 1.
         ZBGDPR::GDPREvents::SendGDPRCanTrackEvent(true);
         EXPECT_EQ(t.Sdk().log().Count("Start"), 1);
     }},
    {"AnInstallOlderThanTheLimitDoesNotStart",
     [](AttributionTest& t) {
         // The age is exactly 2500 hours, the same as the default limit, so reaching the limit is
         // already enough to prevent the start.
         t.m_nowMs = INSTALL_MS + 2500 * AppsFlyerProvider::HOUR_MS;
         auto& provider = t.Start();
         // The flag is written on a first boot even when the install is too old for the SDK to be
         // initialised.
         EXPECT_TRUE(t.Core().GetBool(Bucket::MIGRATED_TO_APPSFLYER, false));
         EXPECT_FALSE(provider.started());
         EXPECT_EQ(t.Sdk().log().Count("Init"), 0);
     }},
    {"SecondBootWithoutTheFlagNeverStartsAndKeepsTheFlag",
     [](AttributionTest& t) {
         // Second boot with no Start during the first one, so nothing has written the flag yet.
         t.Boot();
         auto& provider = t.Start();
         EXPECT_FALSE(provider.started());
         // Never written: each default reads back.
         EXPECT_FALSE(t.Core().GetBool(Bucket::MIGRATED_TO_APPSFLYER, false));
         EXPECT_TRUE(t.Core().GetBool(Bucket::MIGRATED_TO_APPSFLYER, true));
         EXPECT_TRUE(t.Sdk().log().Calls().empty());
     }},
    {"SecondBootWithTheFlagStarts",
     [](AttributionTest& t) {
         // Stands for an earlier launch that wrote the flag; it survives the next Boot because the
         // save data does.
         t.Core().SetBool(Bucket::MIGRATED_TO_APPSFLYER, true);
         t.Boot();
         EXPECT_TRUE(t.Start().started());
     }},
    {"DeclinedBeforeTheStartedNoticeStopsWhenItComes",
     [](AttributionTest& t) {
         t.m_consent.applies = t.m_consent.answered = true;
         auto& provider = t.Start();
         EXPECT_FALSE(provider.started());
         EXPECT_TRUE(provider.userDeclined());
         // The refusal is known but the SDK has not reported its start, so the stop is held back
         // until RaiseStarted.
         EXPECT_EQ(t.Sdk().log().Count("Stop"), 0);
         t.Sdk().RaiseStarted();
         EXPECT_EQ(t.Sdk().log().Count("Stop"), 1);
     }},
    {"ConsentAfterARefusalDoesNotRestart",
     [](AttributionTest& t) {
         auto& provider = t.Start();
         t.Sdk().RaiseStarted();
         t.m_consent.applies = t.m_consent.answered = true;
         ZBGDPR::GDPREvents::SendGDPRCanTrackEvent(false);
         // Here the started notice came before the refusal, so the stop follows at once.
         EXPECT_EQ(t.Sdk().log().Count("Stop"), 1);
         t.m_consent.consent = true;
         ZBGDPR::GDPREvents::SendGDPRCanTrackEvent(true);
         // Consent given later adds no second Start, and started() stays true even though the SDK
         // was stopped.
         EXPECT_EQ(t.Sdk().log().Count("Start"), 1);
         EXPECT_TRUE(provider.started());
     }},
    {"CustomerUserIdWithAPlayer",
     [](AttributionTest& t) {
         t.m_server.playerId = "player-9";
         t.Start();
         const std::string id = t.Sdk().customerUserId();
         // rfind with position 0 tests for a prefix. The comparison ends where the vendor id
         // begins, as that value is not fixed by the test.
         EXPECT_EQ(id.rfind("{\n   \"playerID\": \"player-9\",\n   \"vendorID\": \"", 0), 0u) << id;
     }},
    {"CustomerUserIdWithoutAPlayerIsTheVendorOnly",
     [](AttributionTest& t) {
         t.Start();
         const std::string id = t.Sdk().customerUserId();
         // Without a player the key is left out altogether, not written with an empty value.
         EXPECT_EQ(id.find("playerID"), std::string::npos) << id;
         EXPECT_EQ(id.rfind("{\n   \"vendorID\": \"", 0), 0u) << id;
     }},
    {"CustomerUserIdFollowsANewPlayer",
     [](AttributionTest& t) {
         t.Start();
         // The event carries no player data, so the new id must be in the server access before the
         // event is raised.
         t.m_server.playerId = "player-2";
         ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
         EXPECT_NE(t.Sdk().customerUserId().find("\"playerID\": \"player-2\""), std::string::npos);
     }},
    {"TheDeveloperKeyIsNeverLogged",
     [](AttributionTest& t) {
         t.Start();
         const auto* init = t.Sdk().log().Last("Init");
         ASSERT_NE(init, nullptr);
         // Searching inside each argument also catches a key embedded in longer text. The
         // emptiness check is needed because find with an empty text matches at position 0 of any
         // argument.
         for (const std::string& arg : init->args)
             if (*AppsFlyerProvider::DeveloperKey()) {
                 EXPECT_EQ(arg.find(AppsFlyerProvider::DeveloperKey()), std::string::npos);
             }
     }},
    {"ConversionCallbacksAreLoggedThroughTheSdk",
     [](AttributionTest& t) {
         t.Start();
         auto* callbacks = t.Sdk().callbacks();
         ASSERT_NE(callbacks, nullptr);
         callbacks->onConversionDataSuccess("{\"af_status\": \"Organic\"}");
         callbacks->onAppOpenAttributionFailure("no link");
         const auto& calls = t.Sdk().log().Calls();
         std::vector<std::string> logged;
         for (const auto& c : calls)
             if (c.call == "Log") logged.push_back(c.args.at(0) + ": " + c.args.at(1));
         EXPECT_EQ(logged, (std::vector<std::string>{
                               "onConversionDataSuccess: {\"af_status\": \"Organic\"}",
                               "onAppOpenAttributionFailure: no link"}));
         // Two callbacks were logged but one conversion to a map is expected: the failure text is
         // passed on as plain text.
         EXPECT_EQ(t.Sdk().log().Count("CallbackTextToMap"), 1);
     }},
    {"RevenueRiseSendsTheRevenueSinceTheLastRise",
     [](AttributionTest& t) {
         auto& cvm = t.Values("revenue", {0.01f, 0.05f, 0.1f});
         EXPECT_EQ(cvm.conversionMethod(), Method::REVENUE);
         // Drops anything recorded while the manager was being built, so the single record
         // expected below belongs to the impression.
         t.m_records.records.clear();
         // 0.07 lies above the entries 0.01 and 0.05 but not above 0.1, so the value becomes 1,
         // the index of the highest entry passed.
         AttributionAdEvents::EarlyImpression.Raise(0.07);
         EXPECT_EQ(t.SentEvents(),
                   std::vector<std::string>{"af_skad_revenue {af_revenue=0.07000000}"});
         // The default of -9 is no table index, so a value that was never stored cannot pass for a
         // real one.
         EXPECT_EQ(t.Core().GetInt(Bucket::CURRENT_CV, -9), 1);
         // Sending the event clears the running amount, so the next rise reports just the revenue
         // gained after this one.
         EXPECT_EQ(t.Core().GetFloat(Bucket::REVENUE_SINCE_LAST_CV_UPDATE, -1.0f), 0.0f);
         EXPECT_EQ(t.Core().GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0), 1);
         const auto records = t.m_records.Of<ZBAnalytics::Analytics::AppsFlyerConversionSchema>();
         ASSERT_EQ(records.size(), 1u);
         EXPECT_EQ(records[0]->AttributionType(), "conversion_value");
         EXPECT_EQ(records[0]->Description(), "REVENUE");
         EXPECT_EQ(records[0]->Value(), 1);
         EXPECT_FLOAT_EQ(records[0]->CummulativeValue(), 0.07f);
     }},
    {"ValueOnlyRisesAndARecordComesEachEvaluation",
     [](AttributionTest& t) {
         t.Values("revenue", {0.01f, 0.05f, 0.1f});
         // 0.2 is above all three entries, which gives index 2 and one sent event.
         AttributionAdEvents::EarlyImpression.Raise(0.2);
         EXPECT_EQ(t.Core().GetInt(Bucket::CURRENT_CV, -9), 2);
         t.m_records.records.clear();
         // With the total back at zero a fresh calculation gives 0, yet the stored 2 must stay.
         // The impression without revenue still triggers an evaluation and a record, but no second
         // event.
         t.Core().SetFloat(Bucket::ATTR_TOTAL_REVENUE, 0.0f);
         AttributionAdEvents::EarlyImpression.Raise(std::nullopt);
         EXPECT_EQ(t.Core().GetInt(Bucket::CURRENT_CV, -9), 2);
         EXPECT_EQ(t.SentEvents().size(), 1u);
         EXPECT_EQ(t.m_records.Of<ZBAnalytics::Analytics::AppsFlyerConversionSchema>().size(), 1u);
     }},
    {"ARiseWithoutNewRevenueSendsNothing",
     [](AttributionTest& t) {
         auto& cvm = t.Values("revenue", {0.01f, 0.05f, 0.1f});
         // Sets the total directly and leaves the revenue since the last rise untouched. The value
         // can then rise to 1 while there is no new amount to send.
         t.Core().SetFloat(Bucket::ATTR_TOTAL_REVENUE, 0.07f);
         cvm.SendConversionValue();
         EXPECT_EQ(t.Core().GetInt(Bucket::CURRENT_CV, -9), 1);
         EXPECT_TRUE(t.SentEvents().empty());
     }},
    {"SendingOffKeepsTheSdkOutOfIt",
     [](AttributionTest& t) {
         t.Values("revenue", {0.01f}, false);
         AttributionAdEvents::EarlyImpression.Raise(0.5);
         // 0.5 passes the single entry, so index 0 is stored even with sending off; the switch
         // affects the SDK event and not the calculation.
         EXPECT_EQ(t.Core().GetInt(Bucket::CURRENT_CV, -9), 0);
         EXPECT_TRUE(t.SentEvents().empty());
     }},
    {"BannerImpressionsAddRevenueOnly",
     [](AttributionTest& t) {
         t.Values("impression", {0.5f, 0.9f});
         // Empties the log so that the comparison below sees just the events caused by the raises.
         t.Sdk().log().Clear();
         // The banner's 0.25 joins the total, while the interstitial's 1.0 is ignored on this
         // event. Neither adds to the impression count.
         AttributionAdEvents::ImpressionTracked.Raise("unit", "Banner", 0.25);
         AttributionAdEvents::ImpressionTracked.Raise("unit", "Interstitial", 1.0);
         EXPECT_FLOAT_EQ(t.Core().GetFloat(Bucket::ATTR_TOTAL_REVENUE, 0.0f), 0.25f);
         EXPECT_EQ(t.Core().GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0), 0);
         // An impression counts even without a revenue. The count of 1 is above both 0.5 and 0.9,
         // so the value rises to 1 and an event goes out.
         AttributionAdEvents::EarlyImpression.Raise(std::nullopt);
         EXPECT_EQ(t.Core().GetInt(Bucket::ATTR_TOTAL_IMPRESSIONS, 0), 1);
         EXPECT_EQ(t.SentEvents(),
                   std::vector<std::string>{"ad_impressions {impressions_count=1}"});
     }},
    {"SessionMethodEvaluatesOnResumeOnly",
     [](AttributionTest& t) {
         auto& cvm = t.Values("session", {0.5f});
         t.m_records.records.clear();
         // Going into the background is no evaluation for this method; the single record comes
         // from the resume that follows.
         cvm.DoOnApplicationPause(true);
         EXPECT_TRUE(t.m_records.records.empty());
         cvm.DoOnApplicationPause(false);
         EXPECT_EQ(t.m_records.Of<ZBAnalytics::Analytics::AppsFlyerConversionSchema>().size(), 1u);
     }},
    {"SessionTimeMethodEvaluatesOnPauseAndResume",
     [](AttributionTest& t) {
         auto& cvm = t.Values("session_time", {0.5f});
         t.m_records.records.clear();
         // Each direction gives one evaluation for this method, hence two records.
         cvm.DoOnApplicationPause(true);
         cvm.DoOnApplicationPause(false);
         EXPECT_EQ(t.m_records.Of<ZBAnalytics::Analytics::AppsFlyerConversionSchema>().size(), 2u);
     }},
    {"UnknownMethodLeavesImpression",
     [](AttributionTest& t) {
         // An unrecognised method name is not an error; the manager stays on IMPRESSION.
         EXPECT_EQ(t.Values("clicks", {0.5f}).conversionMethod(), Method::IMPRESSION);
     }},
    {"NoSectionStaysSilent",
     [](AttributionTest& t) {
         // Built directly because Values would create the settings section that has to be absent
         // here.
         AppsFlyerConversionValueManager cvm([&t] { return t.m_nowMs; });
         EXPECT_FALSE(cvm.settingsReceived());
         AttributionAdEvents::EarlyImpression.Raise(1.0);
         EXPECT_TRUE(t.m_records.records.empty());
         EXPECT_TRUE(t.SentEvents().empty());
     }},
    {"AfterTheWindowNothingIsEvaluated",
     [](AttributionTest& t) {
         auto& cvm = t.Values("impression", {0.5f});
         t.m_records.records.clear();
         // One millisecond past the 24-hour window. The age is checked at each evaluation, so
         // moving the clock back below lets the same manager record again.
         t.m_nowMs = INSTALL_MS + 86'400'001;
         cvm.SendConversionValue();
         EXPECT_TRUE(t.m_records.records.empty());
         t.m_nowMs = INSTALL_MS + 86'400'000;  // equal still counts
         cvm.SendConversionValue();
         EXPECT_EQ(t.m_records.records.size(), 1u);
     }},
};

TEST_P(AttributionCases, Holds) {
    GetParam().check(*this);
}

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Attribution, AttributionCases, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttributionLimits, HoursBecomeMillisecondsWithoutOverflow) {
    // 720 hours is 2,592,000,000 ms, more than the 2,147,483,647 a signed 32-bit integer can hold,
    // so the multiplication has to be done in 64 bits.
    EXPECT_EQ(AppsFlyerProvider::DisableAfterMs(720), 2'592'000'000LL);
    // Without a configured number of hours the limit is 2500 hours, or 9,000,000,000 ms.
    EXPECT_EQ(AppsFlyerProvider::DisableAfterMs(std::nullopt), 2500LL * 3'600'000LL);
}

struct TableCase {
    float metric;
    int value;
};

// The result is the index of the highest entry strictly below the metric. A metric of 0.05 equals
// the second entry and so stays at 0, and 0.0 passes no entry and also gives 0.
TEST(AttributionLimits, ConversionTable) {
    const std::optional<std::vector<float>> table = std::vector<float>{0.01f, 0.05f, 0.1f};
    for (const TableCase c :
         {TableCase{0.07f, 1}, TableCase{0.05f, 0}, TableCase{0.2f, 2}, TableCase{0.0f, 0}}) {
        EXPECT_EQ(AppsFlyerConversionValueManager::CalculateConversionValue(table, c.metric),
                  c.value)
            << c.metric;
    }
    // A missing table and an empty one both give 0, whatever the metric, so callers need no check
    // of their own.
    EXPECT_EQ(AppsFlyerConversionValueManager::CalculateConversionValue(std::nullopt, 5.0f), 0);
    EXPECT_EQ(AppsFlyerConversionValueManager::CalculateConversionValue(std::vector<float>{}, 5.0f),
              0);
}

}  // namespace
