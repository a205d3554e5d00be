/*
 * Runs a GDPRManager on a simulated device, settings document and backend, and checks where
 * consent rules apply, when tracking is allowed, when the pop-up opens and which answers are
 * uploaded. A typical test first sets the country, the tracking state and the stored answers, then
 * starts the manager, and then fires the load-screen, settings or new-player events by hand.
 * Results are read from the save bucket, the queued requests, the recorded device calls and the
 * two can-track events. Kill and Restart split a test into several runs, so a value seen after
 * them must have come through the saved data.
 */
#include "services/gdpr/GDPRManager.h"

#include "GDPRTestSupport.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/SaveData/Buckets/BucketGDPR.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "platform/engine/Time.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "services/gdpr/PopUpGDPR.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

using GDPRTest::Args;
using GDPRTest::Deliver;
using GDPRTest::Refuse;
using GDPRTest::Sent;
using GDPRTest::SentFor;
using ZBGDPR::GDPRManager;
using Bucket = ZBCore::SaveData::BucketGDPR;
using Record = ZBServer::Requests::GDPRConsentRecord;

// The version text doubles as the consent id: it goes into the data asset and is also the key
// under which Store and StoredAgreed reach the answer. Changing the version therefore makes an
// earlier answer invisible to the new policy.
constexpr const char* POLICY = "policy_v1";

std::shared_ptr<const ZBGDPR::GDPRData> Policy(const std::string& version = POLICY) {
    auto data = std::make_shared<ZBGDPR::GDPRData>();
    data->version = version;
    data->titleKey = "GDPR.Title";
    data->bodyLinks = {{"GDPR.Body", "GDPR.Link", "https://example.com/privacy"}};
    return data;
}

// Each tuple is id, status and time. A nullopt leaves that field absent, which lets a test build
// incomplete elements.
std::shared_ptr<Record> RecordOf(
    std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::int64_t>>
        elements) {
    auto record = std::make_shared<Record>();
    // Makes the list present even when no elements are passed, so an empty record differs from a
    // null one. The push_back below also needs it to exist.
    record->consents.emplace();
    for (auto& [id, status, time] : elements) {
        auto element = std::make_unique<Record::Element>();
        element->consentID = id;
        element->status = status;
        element->deviceTime = time;
        record->consents->push_back(std::move(element));
    }
    return record;
}

class GDPRManagerTest : public GDPRTest::GDPRFixture {
protected:
    // The base SetUp must run first because its Boot creates m_interface. At that point m_policy
    // is still empty, so the asset is handed to the interface here; the Boot inside a later Kill
    // or Restart picks it up from m_policy.
    void SetUp() override {
        GDPRFixture::SetUp();
        SetCountry("DE");
        m_policy = Policy();
        m_interface->data = m_policy;
    }
    // The manager goes first, while the event hubs, the core and the interface it was started with
    // still exist.
    void TearDown() override {
        m_manager.reset();
        GDPRFixture::TearDown();
    }

    // After Kill or Restart the previous manager is still held here. The assignment destroys it
    // once the new one is built, and before the new one is initialised.
    GDPRManager& Start() {
        m_manager = std::make_unique<GDPRManager>();
        m_manager->Initialise(Engine::Ref<ZBGDPR::IGDPRDelegate>(m_interface));
        return *m_manager;
    }
    // Start-up, then the advertising identifier's answer.
    GDPRManager& StartAndAnswer() {
        Start();
        // One frame is enough for the identifier's answer to arrive. Tests that call Start alone
        // see the state before that answer.
        Frames(1);
        return *m_manager;
    }

    // Writes straight into the save bucket, past the manager and the pop-up, so the answer carries
    // no unsent mark and queues no upload of its own. Call it before Start when the first
    // evaluation has to see the answer.
    static void Store(const std::string& id, int agreed, std::int64_t time) {
        ZBCore::Ziroduzi::Core()->SetInt(Bucket::AGREED, agreed, id);
        ZBCore::Ziroduzi::Core()->SetLong(Bucket::TIME_AGREED, time, id);
    }
    // The -1 default keeps an answer that was never stored apart from a refusal, which is stored
    // as 0.
    static int StoredAgreed(const std::string& id) {
        return ZBCore::Ziroduzi::Core()->GetInt(Bucket::AGREED, -1, id);
    }
    static std::int64_t StoredTime(const std::string& id) {
        return ZBCore::Ziroduzi::Core()->GetLong(Bucket::TIME_AGREED, -1, id);
    }
    // Changes the identifier and the flag together, so a test cannot leave the profile with one
    // contradicting the other.
    static void SetTracking(bool tracking) {
        Platform::Device::EditProfile([&](Platform::DeviceProfile& p) {
            p.advertisingIdentifier = tracking
                                          ? "38400000-8cf0-11bd-b23e-10b96e40000d"
                                          : Platform::DeviceProfile::ZERO_ADVERTISING_IDENTIFIER;
            p.trackingEnabled = tracking;
        });
    }
    std::vector<bool> CanTrackEvents() { return m_canTrack; }
    // Call this before Start: initialising the manager already evaluates once and fires the first
    // event, which a later subscription would miss.
    void ListenToCanTrack() {
        ZBGDPR::GDPREvents::GDPRCanTrackEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this), [this](bool v) { m_canTrack.push_back(v); });
        ZBGDPR::GDPREvents::DelayedGDPRCanTrackEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this), [this](bool v) { m_delayed.push_back(v); });
    }
    // Counts active pop-ups of whatever kind, so an expected 0 also rules out one that has nothing
    // to do with consent.
    int PopUpsShown() const { return ZBCore::UI::PopUpBase::NumPopupsActive(); }

    // Null until Start. Kill and Restart leave it alone, so a test has to start again before using
    // the manager of the new run.
    std::unique_ptr<GDPRManager> m_manager;
    // Holds the values in order of arrival; back() is the outcome of the latest evaluation.
    std::vector<bool> m_canTrack;
    std::vector<bool> m_delayed;
};

// ---- the EU test

struct RegionCase {
    std::optional<std::string> region;
    bool eu;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << (c.region ? "\"" + *c.region + "\"" : std::string("none"));
}

// Building on the full fixture lets each region be tried twice, once through the static check and
// once through a started manager.
class GDPRRegionTest : public GDPRManagerTest, public ::testing::WithParamInterface<RegionCase> {};

// The comparison is on the whole upper-cased text: "de" becomes DE and is listed, while "Deu"
// becomes DEU and matches nothing, although it begins with a listed code. An absent region counts
// as inside the EU.
TEST_P(GDPRRegionTest, TheRegionUpperCasedMustBeListed) {
    EXPECT_EQ(GDPRManager::IsEuRegion(GetParam().region), GetParam().eu);
    // The same through the device's region plug-in.
    if (GetParam().region) {
        // SetCountry takes a plain string, so the absent region is covered by the static check
        // alone.
        SetCountry(*GetParam().region);
        EXPECT_EQ(Start().DoesGDPRApply(), GetParam().eu);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, GDPRRegionTest,
                         ::testing::Values(RegionCase{"", true}, RegionCase{"de", true},
                                           RegionCase{"US", false}, RegionCase{std::nullopt, true},
                                           RegionCase{"GB", true}, RegionCase{"ch", true},
                                           RegionCase{"Deu", false}));

TEST_F(GDPRManagerTest, TheSettingsListReplacesTheBuiltInOne) {
    // Lists US alone. The lower-case "us" below must still match, so upper-casing applies to a
    // configured list too, and DE must fail, so the two lists are not merged.
    settings.document->gdpr->euCountries = std::vector<std::string>{"US"};
    EXPECT_TRUE(GDPRManager::IsEuRegion("us"));
    EXPECT_FALSE(GDPRManager::IsEuRegion("DE"));
}

// ---- the advertising identifier

TEST_F(GDPRManagerTest, AnAllZeroIdentifierIsNotTrackingAndKeepsItsFirstTime) {
    SetTracking(false);
    // The two clock readings bracket the moment of the answer, which the test cannot know exactly.
    const std::int64_t before = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    GDPRManager& manager = StartAndAnswer();
    const std::int64_t after = ZBCore::Utils::TimeUtils::GetEpochTimeMills();

    EXPECT_FALSE(manager.trackingEnabled());
    // The anonymous id is the MD5 of the time of the answer, never of the zeros.
    bool fromTime = false;
    // Tries each millisecond in the bracket until a hash matches. With before at 1000 and after at
    // 1002 it would hash the texts 1000, 1001 and 1002.
    for (std::int64_t t = before; t <= after && !fromTime; ++t)
        fromTime =
            manager.GetAnonIDFA() == ZBCore::Utils::Encryption::CalculateMD5Hash(std::to_string(t));
    EXPECT_TRUE(fromTime) << manager.GetAnonIDFA();
    // The device state is stored as an explicit 0, not left at the -1 that StoredAgreed gives for
    // a missing entry.
    EXPECT_EQ(StoredAgreed(GDPRManager::DEVICE_CONSENT), 0);
    const std::int64_t stored = StoredTime(GDPRManager::DEVICE_CONSENT);
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);

    // A later run with the same state leaves the answer and its time alone.
    Kill();
    // Kill saves nothing, so this run can find the earlier time only if the first run wrote it out
    // by itself. A fresh write here would normally carry a later time.
    StartAndAnswer();
    EXPECT_EQ(StoredAgreed(GDPRManager::DEVICE_CONSENT), 0);
    EXPECT_EQ(StoredTime(GDPRManager::DEVICE_CONSENT), stored);
}

TEST_F(GDPRManagerTest, ARealIdentifierTracksAndItsHashIsTheIdentifiers) {
    SetTracking(true);
    GDPRManager& manager = StartAndAnswer();
    EXPECT_TRUE(manager.trackingEnabled());
    // With a real identifier the hash input is its text exactly as the device reports it, hyphens
    // included, so the anonymous id does not depend on the time of the run.
    EXPECT_EQ(manager.GetAnonIDFA(),
              ZBCore::Utils::Encryption::CalculateMD5Hash("38400000-8cf0-11bd-b23e-10b96e40000d"));
    EXPECT_EQ(StoredAgreed(GDPRManager::DEVICE_CONSENT), 1);
}

// ---- the evaluation

struct CanTrackCase {
    // Becomes the suffix of the test name, so it must be unique in the suite and made of
    // characters googletest accepts there.
    const char* name;
    const char* country;
    bool tracking;
    // The stored answer to the policy; the device's own tracking state is the separate field
    // above.
    bool agreed;
    bool canTrack;
};

void PrintTo(const CanTrackCase& c, std::ostream* os) {
    *os << c.name;
}

class GDPRCanTrackTest : public GDPRManagerTest,
                         public ::testing::WithParamInterface<CanTrackCase> {};

TEST_P(GDPRCanTrackTest, OutsideTheEUAlwaysInsideOnlyWithTrackingAndConsent) {
    const CanTrackCase& c = GetParam();
    SetCountry(c.country);
    SetTracking(c.tracking);
    // Both outcomes are stored as real answers. A row with agreed false therefore tests a refusal,
    // not a missing answer.
    Store(POLICY, c.agreed ? 1 : 0, 100);
    ListenToCanTrack();
    StartAndAnswer();
    ASSERT_FALSE(m_canTrack.empty());
    // The start and the identifier's answer each evaluate, so there may be several events. The
    // last one reflects the complete state.
    EXPECT_EQ(m_canTrack.back(), c.canTrack);

    // The engine's four switches follow the last evaluation.
    std::vector<std::string> switches;
    for (const auto& call : Platform::Device::Calls())
        if (call.name.rfind("EngineAnalytics.", 0) == 0)
            switches.push_back(call.name + "=" + call.args.at(0));
    // Keeps end() - 4 below inside the vector. Earlier evaluations leave their own calls ahead of
    // the last four.
    ASSERT_GE(switches.size(), 4u);
    // Three switches take the result as it is and the limit switch takes its opposite: when
    // tracking is allowed, SetLimitUserTracking gets false and the other three get true.
    const std::string on = c.canTrack ? "true" : "false";
    const std::string off = c.canTrack ? "false" : "true";
    // Compares a vector, so the order of the four calls is checked along with their values.
    EXPECT_EQ(std::vector<std::string>(switches.end() - 4, switches.end()),
              (std::vector<std::string>{"EngineAnalytics.SetEnabled=" + on,
                                        "EngineAnalytics.SetDeviceStatsEnabled=" + on,
                                        "EngineAnalytics.SetLimitUserTracking=" + off,
                                        "EngineAnalytics.SetPerformanceReportingEnabled=" + on}));
}

// The outside row has neither tracking nor consent and may still track. Of the inside rows, one
// meets both conditions and the other two each drop one, which shows that neither is enough alone.
INSTANTIATE_TEST_SUITE_P(Cases, GDPRCanTrackTest,
                         ::testing::Values(CanTrackCase{.name = "OutsideNothing",
                                                        .country = "US",
                                                        .tracking = false,
                                                        .agreed = false,
                                                        .canTrack = true},
                                           CanTrackCase{.name = "InsideBoth",
                                                        .country = "DE",
                                                        .tracking = true,
                                                        .agreed = true,
                                                        .canTrack = true},
                                           CanTrackCase{.name = "InsideTrackingOnly",
                                                        .country = "DE",
                                                        .tracking = true,
                                                        .agreed = false,
                                                        .canTrack = false},
                                           CanTrackCase{.name = "InsideConsentOnly",
                                                        .country = "DE",
                                                        .tracking = false,
                                                        .agreed = true,
                                                        .canTrack = false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GDPRManagerTest, TheDelayedEventFollowsTwoSecondsOfScaledTimeLater) {
    SetCountry("US");
    ListenToCanTrack();
    Start();
    // No frame has run yet, so this single event comes from the evaluation inside Initialise. The
    // delay measured below starts here.
    ASSERT_EQ(m_canTrack, std::vector<bool>{true});
    // 1.9 s of game time: not yet; the time scale at 0 holds it.
    Frames(114);
    Engine::Time::SetTimeScale(0.0f);
    // Five seconds of frames at the rate of 60 a second, far beyond the delay. An event here would
    // mean that the wait ignores the time scale.
    Frames(300);
    EXPECT_TRUE(m_delayed.empty());
    Engine::Time::SetTimeScale(1.0f);
    int more = 0;
    // The limit of 60 frames ends the loop if the event never comes, and the bounds below then
    // fail instead of the test hanging.
    while (m_delayed.empty() && more < 60) {
        Frames(1);
        ++more;
    }
    // 2.0 s in all, give or take the frame that crosses it.
    EXPECT_GE(more, 6);
    // The 114 frames already run make 1.9 s and 120 make 2.0 s, so 6 are left; the seventh allows
    // for rounding in the summed frame times.
    EXPECT_LE(more, 7);
    ASSERT_EQ(m_delayed.size(), 1u);
    EXPECT_TRUE(m_delayed[0]);
    // The identifier's answer on the first frame evaluated again: its own event a frame later.
    Frames(2);
    EXPECT_EQ(m_delayed.size(), 2u);
}

TEST_F(GDPRManagerTest, ASwitchThatFailsLeavesTheOthersSet) {
    // Makes one of the four switch calls fail, so the test shows that a failure neither stops the
    // remaining calls nor holds back the event.
    Platform::Device::EditProfile(
        [](Platform::DeviceProfile& p) { p.failingCalls = {"EngineAnalytics.SetEnabled"}; });
    SetCountry("US");
    ListenToCanTrack();
    // Start alone, without a frame: the identifier's answer would evaluate again and add further
    // calls to the count.
    Start();
    EXPECT_EQ(m_canTrack, std::vector<bool>{true});
    int succeeded = 0;
    for (const auto& call : Platform::Device::Calls())
        if (call.name.rfind("EngineAnalytics.", 0) == 0 && !call.failed) ++succeeded;
    // One evaluation makes four calls and one of them fails, which leaves 4 - 1 = 3.
    EXPECT_EQ(succeeded, 3);
}

// ---- the queries

TEST_F(GDPRManagerTest, SwitchedOffConsentIsNeverGivenButStillAnswered) {
    settings.document->gdpr->enabled = false;
    // An agreement is stored on purpose, so that HasGivenConsent can come out false only through
    // the switch and not for want of an answer.
    Store(POLICY, 1, 100);
    GDPRManager& manager = StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    Frames(2);
    EXPECT_EQ(PopUpsShown(), 0);
    EXPECT_FALSE(manager.HasGivenConsent());
    EXPECT_TRUE(manager.HasAnsweredGDPR());
}

TEST_F(GDPRManagerTest, WithoutADataAssetNoConsentIsGivenOrAnswered) {
    // Takes away the asset that SetUp installed. Without it there is no policy version to look an
    // answer up by, so neither query can come out true.
    m_interface->data = nullptr;
    GDPRManager& manager = StartAndAnswer();
    EXPECT_FALSE(manager.HasGivenConsent());
    EXPECT_FALSE(manager.HasAnsweredGDPR());
}

// ---- when the pop-up is due

TEST_F(GDPRManagerTest, ThePopUpIsDueWhenTheLoadingScreenClosesOncePerRun) {
    GDPRManager& manager = StartAndAnswer();
    // Starting up and receiving the identifier's answer must not open anything; the load-screen
    // event is what makes the pop-up due.
    EXPECT_EQ(PopUpsShown(), 0);
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 1);
    EXPECT_TRUE(manager.popupShown());
    // Closing it unanswered: a resume does not ask again in this run.
    ZBCore::UI::PopUpBase* popup = Engine::GameObject::FindObjectOfType<ZBGDPR::PopUpGDPR>();
    ASSERT_NE(popup, nullptr);
    popup->Close();
    // Gives the closing time to finish, so that the count can return to 0 before the resume is
    // tried.
    Frames(60);
    EXPECT_EQ(PopUpsShown(), 0);
    // A resume and a second load-screen event both try to bring the pop-up back. No answer was
    // stored, so the once-per-run rule is what holds it off.
    manager.DoOnApplicationPause(true);
    manager.DoOnApplicationPause(false);
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);
}

TEST_F(GDPRManagerTest, UnderDelayGDPRShowThePopUpWaitsForTheNextResume) {
    // The IDFA settings object is created here because its fields are set through the pointer just
    // below.
    settings.document->idfaSettings = std::make_unique<ZBGameSettings::ZBIDFASettings>();
    settings.document->idfaSettings->enabled = true;
    settings.document->idfaSettings->delayGDPRshow = true;
    GDPRManager& manager = StartAndAnswer();
    // With the delay on, this event leaves the pop-up waiting. The pause that follows must not
    // release it either; the resume does.
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);
    manager.DoOnApplicationPause(true);
    EXPECT_EQ(PopUpsShown(), 0);
    manager.DoOnApplicationPause(false);
    EXPECT_EQ(PopUpsShown(), 1);
}

TEST_F(GDPRManagerTest, AnAnsweredPolicyIsNotAskedAgainButANewVersionIs) {
    // A refusal is stored, not an agreement: being asked again depends on whether an answer
    // exists, not on what it says.
    Store(POLICY, 0, 100);
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);

    // Must come before Restart, whose Boot hands m_policy to the new interface. The old answer is
    // saved under policy_v1, so the lookup for policy_v2 finds none and the pop-up is due again.
    m_policy = Policy("policy_v2");
    Restart();
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 1);
}

TEST_F(GDPRManagerTest, OutsideTheEUOrBeforeTheBootsAndSessionsNoPopUp) {
    // This is the first run of a fresh save, so five required boots are not reached although the
    // country is inside the EU.
    settings.document->gdpr->bootsRequired = 5;
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);

    Restart();
    // The settings document outlives Restart, so the limit of 5 would still hold. Lowering it
    // leaves the country as the one reason for no pop-up.
    settings.document->gdpr->bootsRequired = 0;
    SetCountry("US");
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);
}

TEST_F(GDPRManagerTest, ClosingThePopUpReadsTheAnswerAndEvaluatesAgain) {
    // Device tracking is on from the start, so the missing policy answer is what keeps the result
    // false until the pop-up closes.
    SetTracking(true);
    ListenToCanTrack();
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    auto* popup = Engine::GameObject::FindObjectOfType<ZBGDPR::PopUpGDPR>();
    ASSERT_NE(popup, nullptr);
    popup->OnTickPressed();
    popup->OnAgreePressed(true);
    // The manager hears of it only when the pop-up closes.
    EXPECT_FALSE(m_canTrack.back());
    popup->OnClosedPopUpPressed();
    // The closing takes some frames, and the manager reads the stored answer and evaluates once it
    // is done.
    Frames(60);
    EXPECT_TRUE(m_canTrack.back());
    EXPECT_TRUE(m_manager->HasGivenConsent());
}

// ---- reconciliation

struct ReconcileCase {
    const char* name;
    // The record's policy elements: status and time; "" for no record element at all.
    std::vector<std::pair<std::string, std::int64_t>> elements;
    int localAgreed;
    std::int64_t localTime;
    std::vector<Sent> uploaded;  // policy elements only
    // What the save holds afterwards. Apart from the revoked row it equals localAgreed, because
    // the record does not overwrite the local answer, not even when it is newer.
    int agreedAfter;
    std::int64_t timeAfter;
};

void PrintTo(const ReconcileCase& c, std::ostream* os) {
    *os << c.name;
}

class GDPRReconcileTest : public GDPRManagerTest,
                          public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(GDPRReconcileTest, TheLocalAnswerGoesWhenTheRecordIsOlderAndDiffers) {
    const ReconcileCase& c = GetParam();
    // Stored before the start, so the answer has no unsent mark and an upload can only come from
    // reconciliation.
    Store(POLICY, c.localAgreed, c.localTime);
    std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::int64_t>>
        elements;
    for (const auto& [status, time] : c.elements)
        elements.emplace_back(POLICY, status, time);
    // The record arrives before the settings and has to wait: nothing for the policy may be queued
    // until the settings event, which then reconciles with the record already held.
    GDPRManager& manager = StartAndAnswer();
    manager.SetConsentRecord(RecordOf(elements));
    EXPECT_TRUE(SentFor(server, POLICY).empty()) << "nothing before the first settings";
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(SentFor(server, POLICY), c.uploaded);
    EXPECT_EQ(StoredAgreed(POLICY), c.agreedAfter);
    EXPECT_EQ(StoredTime(POLICY), c.timeAfter);
}

// An element causes an upload when it is older than the local answer and differs from it. With the
// local time at 200, a refusal at 100 is sent over, one at 300 is left alone, and a matching
// consent at 100 needs nothing. A missing element also causes an upload. A revocation works the
// other way: it sets the local answer and its time to 0, whatever the times say. Two older
// refusals give two uploads.
INSTANTIATE_TEST_SUITE_P(
    Cases, GDPRReconcileTest,
    ::testing::Values(
        ReconcileCase{"NoElement", {}, 1, 200, {{POLICY, "consented", 200}}, 1, 200},
        ReconcileCase{
            "OlderRefusal", {{"refused", 100}}, 1, 200, {{POLICY, "consented", 200}}, 1, 200},
        ReconcileCase{"NewerRefusal", {{"refused", 300}}, 1, 200, {}, 1, 200},
        ReconcileCase{"SameAnswer", {{"consented", 100}}, 1, 200, {}, 1, 200},
        ReconcileCase{"AdminRevoked", {{"admin_revoked", 100}}, 1, 200, {}, 0, 0},
        ReconcileCase{"UnknownStatusCountsAsRefused",
                      {{"paused", 100}},
                      1,
                      200,
                      {{POLICY, "consented", 200}},
                      1,
                      200},
        ReconcileCase{"EachElementJudged",
                      {{"refused", 50}, {"refused", 150}},
                      1,
                      200,
                      {{POLICY, "consented", 200}, {POLICY, "consented", 200}},
                      1,
                      200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GDPRManagerTest, TheUploadIsOnePutOfTheConsentList) {
    Store(POLICY, 1, 200);
    GDPRManager& manager = StartAndAnswer();
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // A player answer without a consent record, after the settings: reconciled at once.
    manager.SetConsentRecord(nullptr);
    const TestSupport::FakeServer::Queued* found = nullptr;
    // Searches the encoded arguments for the policy id, since the device state travels in requests
    // of the same kind. The last match wins.
    for (const auto& q : server.queued)
        if (Args(q).dump().find(POLICY) != std::string::npos) found = &q;
    ASSERT_NE(found, nullptr);
    const auto& q = *found;
    EXPECT_EQ(q.request->method, "PUT");
    EXPECT_EQ(q.request->endpoint, "gdpr");
    EXPECT_EQ(q.request->action, "consent");
    EXPECT_TRUE(q.request->retryRequestFromDisk);
    // Compares parsed JSON, so the order of the keys does not matter, but an extra key or a second
    // element in the list would fail.
    EXPECT_EQ(Args(q)["consent_list"], nlohmann::json::parse(R"([{"consent_id": "policy_v1",
              "status": "consented", "device_time": 200}])"));
}

TEST_F(GDPRManagerTest, AdminRevokedInsideTheEUStopsTrackingAndAsksNoMore) {
    SetTracking(true);
    Store(POLICY, 1, 200);
    ListenToCanTrack();
    GDPRManager& manager = StartAndAnswer();
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(m_canTrack.back());
    // The revocation is dated 100 and the local consent 200, yet the revocation wins: the rule
    // about older records does not protect against it.
    manager.SetConsentRecord(RecordOf({{POLICY, "admin_revoked", 100}}));
    EXPECT_FALSE(m_canTrack.back());
    // The answer is now 0 with time 0 and must still count as an answer, otherwise the pop-up
    // below would open again.
    EXPECT_TRUE(manager.HasAnsweredGDPR());
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_EQ(PopUpsShown(), 0);
    // Saved at once.
    Kill();
    EXPECT_EQ(StoredAgreed(POLICY), 0);
    EXPECT_EQ(StoredTime(POLICY), 0);
}

TEST_F(GDPRManagerTest, TheDeviceStateGoesAtEveryReconciliationWithoutItsElement) {
    Store(POLICY, 1, 200);
    GDPRManager& manager = StartAndAnswer();
    // Read after the identifier's answer, which is what writes the device state and its time.
    const std::int64_t deviceTime = StoredTime(GDPRManager::DEVICE_CONSENT);
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // The settings' own upload of the device state comes first.
    EXPECT_EQ(SentFor(server, GDPRManager::DEVICE_CONSENT),
              (std::vector<Sent>{{GDPRManager::DEVICE_CONSENT, "refused", deviceTime}}));
    manager.SetConsentRecord(RecordOf({{POLICY, "consented", 200}}));
    manager.SetConsentRecord(RecordOf({{POLICY, "consented", 200}}));
    // One upload from the settings event and one from each of the two records, 1 + 2 = 3. Neither
    // record has an element for the device state, so it is sent each time.
    EXPECT_EQ(SentFor(server, GDPRManager::DEVICE_CONSENT).size(), 3u);
    EXPECT_TRUE(SentFor(server, POLICY).empty());
}

TEST_F(GDPRManagerTest, RecordElementsWithoutIdOrStatusAreSkipped) {
    Store(POLICY, 1, 200);
    Platform::LogCapture log;
    GDPRManager& manager = StartAndAnswer();
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // Drops what the settings event queued on its own, so the checks below see the effect of the
    // record alone.
    server.queued.clear();
    // The local answer is a consent at 200. Had the element without a status been taken for a
    // refusal at 100, it would have caused an upload; the complete element agrees with the local
    // answer and causes none.
    manager.SetConsentRecord(RecordOf(
        {{std::nullopt, "refused", 100}, {POLICY, std::nullopt, 100}, {POLICY, "consented", 150}}));
    EXPECT_TRUE(SentFor(server, POLICY).empty());
    EXPECT_EQ(StoredAgreed(POLICY), 1);
    EXPECT_TRUE(log.Contains("without an id"));
    EXPECT_TRUE(log.Contains("without a status"));
}

// ---- answers that have not reached the backend

TEST_F(GDPRManagerTest, AnAnswerGivenOfflineIsSavedMarkedAndSentAtTheNextStart) {
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    auto* popup = Engine::GameObject::FindObjectOfType<ZBGDPR::PopUpGDPR>();
    ASSERT_NE(popup, nullptr);
    popup->OnAgreePressed(false);
    // Kept for the later runs: each repeated upload must carry the time of the original answer,
    // not the time of sending.
    const std::int64_t time = StoredTime(POLICY);
    ASSERT_EQ(SentFor(server, POLICY).size(), 1u);
    // The press on the button queued its request last, so size() - 1 picks it out.
    Refuse(server, server.queued.size() - 1);  // no player yet

    // Killed right after: the answer and its mark were saved in one go.
    Kill();
    EXPECT_EQ(StoredAgreed(POLICY), 0);
    EXPECT_TRUE(ZBGDPR::GDPRAnswers::IsUnsent(POLICY));
    StartAndAnswer();
    // No settings event was fired in this run, so the upload comes from the saved mark and not
    // from reconciliation.
    EXPECT_EQ(SentFor(server, POLICY), (std::vector<Sent>{{POLICY, "refused", time}}));

    // Refused again for want of a player; the new player sends it, once.
    Refuse(server, server.queued.size() - 1);
    // Emptying the queue makes the new player's upload request 0, the one delivered further down.
    // The event is then sent twice to show that an upload still waiting for its reply is not
    // repeated.
    server.queued.clear();
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    ASSERT_EQ(SentFor(server, POLICY), (std::vector<Sent>{{POLICY, "refused", time}}));

    // Delivered: the mark goes, saved at once, and nothing goes again.
    Deliver(server, 0);
    EXPECT_FALSE(ZBGDPR::GDPRAnswers::IsUnsent(POLICY));
    Kill();
    EXPECT_FALSE(ZBGDPR::GDPRAnswers::IsUnsent(POLICY));
    StartAndAnswer();
    ZBServer::ServerEvents::SendNewPlayerEvent(nullptr);
    // A new run and a new player are the two occasions that sent the answer before; with the mark
    // gone neither may do so.
    EXPECT_TRUE(SentFor(server, POLICY).empty());
}

TEST_F(GDPRManagerTest, ReconciliationLeavesAMarkedAnswerToItsOwnUpload) {
    StartAndAnswer();
    ZBGameCore::Events::ZBLoadEvents::SendLoadScreenClosedEvent();
    auto* popup = Engine::GameObject::FindObjectOfType<ZBGDPR::PopUpGDPR>();
    ASSERT_NE(popup, nullptr);
    popup->OnAgreePressed(false);
    ASSERT_EQ(SentFor(server, POLICY).size(), 1u);
    // The backend still holds an older "consented": the answer on its way is not sent again.
    m_manager->SetConsentRecord(RecordOf({{POLICY, "consented", 1}}));
    // The record is older and differs, which would normally cause an upload. The unsent mark takes
    // precedence, so the count stays at the one request made by the button.
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(SentFor(server, POLICY).size(), 1u);
    EXPECT_EQ(StoredAgreed(POLICY), 0);
}

}  // namespace
