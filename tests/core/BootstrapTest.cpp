/*
 * Loads small scenes that hold a Bootstrap and checks what start-up, pause, quit and teardown do,
 * and in which order. Recording services and a log sink write their steps to one shared Journal,
 * and tests compare its lines. A function put in Journal::s_observe adds the state at that moment
 * to a line, which makes steps visible that write nothing themselves. Factories, preferences and
 * permissions have to be set before Boot, because the scene load runs start-up and the step after
 * it runs the first frame. Pause and quit tests clear the journal after Boot, so start-up lines do
 * not mix with theirs.
 */
#include "RecordingServices.h"
#include "StartupTestSupport.h"

#include "core/Bootstrap.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/CrossPromotionAccess.h"
#include "core/Ziroduzi/GDPRAccess.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/MarketAccess.h"
#include "core/Ziroduzi/RatingAccess.h"
#include "core/Ziroduzi/ServerAccess.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>

using CoreTest::Journal;
using Engine::GameObject;
using Engine::SceneManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ZBCore::Bootstrap;
using ZBCore::Ziroduzi;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;

namespace {

// Editor-set stand-ins.
class FakeInterface final : public Engine::Component {};
class FakeCanvas final : public Engine::Component {};
// Plays the part of a game object in the scene: its line in the journal shows when start-up
// enables it, and in which order among the others.
class SceneObject final : public Engine::Component {
public:
    void OnEnable() override { Journal::Add(name() + ".OnEnable"); }
};

class BootstrapTest : public CoreTest::StartupFixture {
protected:
    // The recording factories go in before any scene is loaded, because start-up asks them for its
    // services. A test that needs others swaps them after this and before its own Boot.
    void SetUp() override {
        StartupFixture::SetUp();
        Journal::Clear();
        Engine::ComponentRegistry::Register<FakeInterface>("CoreTest.Interface");
        Engine::ComponentRegistry::Register<FakeCanvas>("CoreTest.Canvas");
        Engine::ComponentRegistry::Register<SceneObject>("CoreTest.SceneObject");
        ZBCore::ServiceFactories::Get() = CoreTest::RecordingFactories();
        // Every service the start-up object constructs joins the journal in turn.
        Platform::Log::SetSink(
            [](Platform::LogLevel, std::string_view category, std::string_view message) {
                constexpr std::string_view PREFIX = "Bootstrap: constructed ";
                // Other log lines are ignored, and a matching one is cut down to the service's
                // name. It goes straight into Lines() and not through Add, so it does not carry
                // the state that s_observe supplies.
                if (category == "CORE" && message.substr(0, PREFIX.size()) == PREFIX)
                    Journal::Lines().emplace_back(message.substr(PREFIX.size()));
            });
    }
    void TearDown() override {
        Journal::Clear();
        StartupFixture::TearDown();
    }

    // Loads the opening scene: the start-up sequence at the load, then, in
    // the same frame, the start-up object's first frame.
    void Boot(const std::string& scene) {
        SceneManager::LoadScene(scene);
        host.Step();
    }

    // Call this after Boot, so that nothing from start-up is heard. The address of an event serves
    // as the subscriber key, which gives the four subscriptions separate keys. A pause line
    // carries the flag, as in "CoreEvents.lowPriorityOnApplicationPause(true)".
    static void HearPauseAndQuitEvents() {
        auto say = [](const char* what) {
            return [what](bool paused) {
                Journal::Add(std::string(what) + "(" + (paused ? "true" : "false") + ")");
            };
        };
        CoreEvents::highPriorityOnApplicationPause.Subscribe(
            SubscriberId::Key(&CoreEvents::highPriorityOnApplicationPause),
            say("CoreEvents.highPriorityOnApplicationPause"));
        CoreEvents::lowPriorityOnApplicationPause.Subscribe(
            SubscriberId::Key(&CoreEvents::lowPriorityOnApplicationPause),
            say("CoreEvents.lowPriorityOnApplicationPause"));
        CoreEvents::highPriorityOnApplicationQuit.Subscribe(
            SubscriberId::Key(&CoreEvents::highPriorityOnApplicationQuit),
            [] { Journal::Add("CoreEvents.highPriorityOnApplicationQuit"); });
        CoreEvents::lowPriorityOnApplicationQuit.Subscribe(
            SubscriberId::Key(&CoreEvents::lowPriorityOnApplicationQuit),
            [] { Journal::Add("CoreEvents.lowPriorityOnApplicationQuit"); });
    }

    // What the core's own pause steps have done by now, appended to each line:
    // " closed" once the use statistics closed the session (in the save data's
    // memory), " saved" once the use-statistics bucket reached the preferences
    // store, " sessions=N" the session count, " cancels=N" the notification
    // service's cancel-alls.
    static std::string CoreState() {
        // The parts are added in a fixed order that the expected lines rely on: once a pause has
        // been saved, the suffix reads " closed saved sessions=0 cancels=1". Without a core access
        // the closed and sessions parts are left out.
        std::string out;
        auto* core = Ziroduzi::Core();
        if (core && core->GetLong(
                        ZBCore::SaveData::BucketUseStats::STATS_SESSION_FINISHED_TIME_STAMP, 0) > 0)
            out += " closed";
        if (Platform::Prefs::HasKey("BUCKET_USE_STATS")) out += " saved";
        if (core) {
            out += " sessions=" + std::to_string(core->GetInt(
                                      ZBCore::SaveData::BucketUseStats::STATS_SESSION_COUNT, 0));
        }
        // Start-up cancels once by itself, so after a full boot 1 is the starting point and 2
        // means one cancel since.
        int cancels = 0;
        for (const auto& call : CoreTest::NotificationCalls())
            cancels += call == "CancelAll" ? 1 : 0;
        out += " cancels=" + std::to_string(cancels);
        return out;
    }
};

TEST_F(BootstrapTest, StartUpBuildsEveryServiceInItsFixedOrder) {
    // Subscribed before Boot, since the event is raised in the middle of start-up, between
    // ZBIDFAManager and WebResourcesManager.
    CoreEvents::OnIDFACompleted.Subscribe(SubscriberId::Key(this),
                                          [] { Journal::Add("CoreEvents.OnIDFACompleted"); });
    Boot("BootFull");
    // The whole list is matched, so a service that is added, dropped or moved has to be changed
    // here too. A "build", "make" or "add" line comes from a factory being called, and the bare
    // name follows when start-up logs the service as constructed. AppDelegateLoudspeaker appears
    // twice because its step runs twice.
    const std::vector<std::string> expected = {
        "SaveDataManager",
        "UseStatsManager",
        "AppDelegateLoudspeaker",
        "DeviceSettingsManager",
        "CoreUI",
        "ZBInputController",
        "NetworkSettingsManager",
        "ZBIDFAManager",
        "CoreEvents.OnIDFACompleted",
        "WebResourcesManager",
        "LocalPushNotification",
        "ZBLoadManager",
        "build ClientABTestSystem(ServerInterface)",
        "ClientABTestSystem",
        "build Server(ServerInterface)",
        "Server",
        "build PlayerHandler(device settings)",
        "PlayerHandler",
        "build GameSettingsManager(GameSettingsInterface)",
        "GameSettingsManager",
        "make AnalyticsHandler",
        "AnalyticsHandler",
        "make AnalyticsManager",
        "AnalyticsManager",
        "AnalyticsHandler.initialize player-7",
        "AnalyticsManager.initialize",
        "build GDPRManager(GDPRInterface)",
        "GDPRManager",
        "make AttributionManager",
        "AttributionManager",
        "AttributionManager.CreateAttributionProvider",
        "TextManager",
        "add AdsManager(AdsManager)",
        "AdsManager",
        "build XPromoManager(server)",
        "XPromoManager",
        "AdsManager.Initialise(AdsInterface, bid manager)",
        "build CrossPromotionManager",
        "CrossPromotionManager",
        "build CrossPromotionDisplay(CrossPromotionInterface)",
        "CrossPromotionDisplay",
        "AppDelegateLoudspeaker",
        "make MarketManager",
        "MarketManager",
        "MarketManager.Initialise(MarketInterface, store access present)",
        "build RatingsManager(RatingInterface)",
        "RatingsManager",
        "AudioManager",
        "HapticsManager",
        "AdsManager.CoreInitialisationCompleted",
        "MarketManager.SetAnalyticsHandler(dispatcher)",
        "GameB.OnEnable",
        "GameA.OnEnable",
        "CrossPromotionDisplay.TryShowBootPromotionInterstitial(no callback)",
    };
    EXPECT_THAT(Journal::Lines(), ElementsAreArray(expected));
    EXPECT_THAT(CoreTest::NotificationCalls(), ElementsAre("CancelAll"))
        << "local notifications are initialised during start-up";
}

// Each step sees the accesses registered before it, and no later one.
TEST_F(BootstrapTest, EachStepSeesExactlyTheAccessesRegisteredBeforeIt) {
    // Runs at the moment a line is added, so the line keeps the accesses that existed then; asking
    // after Boot would show just the final state.
    Journal::s_observe = [] {
        std::string out = " [";
        if (Ziroduzi::Core()) out += "core ";
        if (Ziroduzi::GameCore()) out += "gamecore ";
        if (Ziroduzi::Server()) out += "server ";
        if (Ziroduzi::GameSettings()) out += "settings ";
        if (Ziroduzi::Analytics()) out += "analytics ";
        if (Ziroduzi::GDPR()) out += "gdpr ";
        if (Ziroduzi::Localisation()) out += "localisation ";
        if (Ziroduzi::Ads()) out += "ads ";
        if (Ziroduzi::CrossPromotion()) out += "crosspromotion ";
        if (Ziroduzi::Market()) out += "market ";
        if (Ziroduzi::Rating()) out += "rating ";
        if (Ziroduzi::Audio()) out += "audio ";
        if (Ziroduzi::Haptics()) out += "haptics ";
        return out + "]";
    };
    Boot("BootFull");
    // Returns what follows the step's name on its first line, for example " [core gamecore ]". The
    // " [" in the search keeps a step from matching a longer one that begins with the same words,
    // and "(not run)" makes a missing step fail with a readable message.
    auto seen = [](const std::string& step) {
        for (const auto& line : Journal::Lines()) {
            if (line.rfind(step + " [", 0) == 0) return line.substr(step.size());
        }
        return std::string("(not run)");
    };
    // The list grows from check to check: the A/B system is built before the server is registered,
    // the game settings after it.
    EXPECT_EQ(seen("build ClientABTestSystem(ServerInterface)"), " [core gamecore ]");
    EXPECT_EQ(seen("build GameSettingsManager(GameSettingsInterface)"), " [core gamecore server ]");
    EXPECT_EQ(seen("make AnalyticsHandler"), " [core gamecore server settings ]");
    EXPECT_EQ(seen("build GDPRManager(GDPRInterface)"),
              " [core gamecore server settings analytics ]");
    EXPECT_EQ(seen("add AdsManager(AdsManager)"),
              " [core gamecore server settings analytics gdpr localisation ]");
    EXPECT_EQ(seen("build CrossPromotionManager"),
              " [core gamecore server settings analytics gdpr localisation ads ]");
    EXPECT_EQ(seen("make MarketManager"),
              " [core gamecore server settings analytics gdpr localisation ads crosspromotion ]");
    EXPECT_EQ(seen("build RatingsManager(RatingInterface)"),
              " [core gamecore server settings analytics gdpr localisation ads crosspromotion "
              "market ]");
    EXPECT_EQ(seen("AdsManager.CoreInitialisationCompleted"),
              " [core gamecore server settings analytics gdpr localisation ads crosspromotion "
              "market rating audio haptics ]");
}

struct PauseCase {
    bool paused;
    // Full journal lines in order, with the CoreState suffix included.
    std::vector<std::string> expected;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << (c.paused ? "pause" : "resume");
}

class BootstrapPauseTest : public BootstrapTest, public ::testing::WithParamInterface<PauseCase> {};

// Each direction runs on its own fresh boot, which is why the resume lines carry neither "closed"
// nor "saved". On a pause the session count stays 0. On a resume it becomes 1 between the
// high-priority event and attribution, and cancels goes from 1 to 2 just before the low-priority
// event. A silent step that moves therefore still breaks the match.
TEST_P(BootstrapPauseTest, PassesTheNoticeOnInItsThirteenStepOrder) {
    Boot("BootFull");
    HearPauseAndQuitEvents();
    Journal::Clear();
    Journal::s_observe = &CoreState;
    host.Pause(GetParam().paused);
    // A session long enough for a session-length event depends on the clock; leave it out.
    std::vector<std::string> lines;
    for (const auto& line : Journal::Lines()) {
        if (line.rfind("AnalyticsHandler.event session_length", 0) != 0) lines.push_back(line);
    }
    EXPECT_THAT(lines, ElementsAreArray(GetParam().expected));
}

// The core's steps show as changes of state between the stand-ins: the use
// statistics (3) close the session before attribution (4) hears it, the save
// (7) reaches the store between typed events (6) and ads (8), local
// notifications (12) are cancelled between the backend client (11) and the
// low-priority event (13).
INSTANTIATE_TEST_SUITE_P(
    Notices, BootstrapPauseTest,
    ::testing::Values(
        PauseCase{true,
                  {
                      "AnalyticsManager.suspend begun sessions=0 cancels=1",
                      "CoreEvents.highPriorityOnApplicationPause(true) sessions=0 cancels=1",
                      "AttributionManager.DoOnApplicationPause(true) closed sessions=0 cancels=1",
                      "AnalyticsHandler.flush closed sessions=0 cancels=1",
                      "AnalyticsManager.pause closed sessions=0 cancels=1",
                      "AdsManager.DoOnApplicationPause(true) closed saved sessions=0 cancels=1",
                      "GameSettingsManager.pause closed saved sessions=0 "
                      "cancels=1",
                      "GDPRManager.DoOnApplicationPause(true) closed saved sessions=0 cancels=1",
                      "Server.pause closed saved sessions=0 cancels=1",
                      "CoreEvents.lowPriorityOnApplicationPause(true) closed saved sessions=0 "
                      "cancels=1",
                  }},
        PauseCase{false,
                  {
                      "AnalyticsManager.suspend over sessions=0 cancels=1",
                      "CoreEvents.highPriorityOnApplicationPause(false) sessions=0 cancels=1",
                      "AttributionManager.DoOnApplicationPause(false) sessions=1 cancels=1",
                      "AnalyticsManager.resume sessions=1 cancels=1",
                      "AdsManager.DoOnApplicationPause(false) sessions=1 cancels=1",
                      "GameSettingsManager.resume sessions=1 cancels=1",
                      "GDPRManager.DoOnApplicationPause(false) sessions=1 cancels=1",
                      "Server.resume sessions=1 cancels=1",
                      "CoreEvents.lowPriorityOnApplicationPause(false) sessions=1 cancels=2",
                  }}));

// The suffix is missing from the first two lines and present from the analytics flush on, which
// places the save right after the high-priority event. Attribution, ads, game settings and GDPR
// have no line here, unlike on a pause.
TEST_F(BootstrapTest, QuitRunsTheShorterFanOutWithTheSaveBetweenTheTwoEvents) {
    Boot("BootFull");
    HearPauseAndQuitEvents();
    Journal::Clear();
    Journal::s_observe = [] {
        return std::string(Platform::Prefs::HasKey("BUCKET_USE_STATS") ? " saved" : "");
    };
    host.Quit();
    EXPECT_THAT(
        Journal::Lines(),
        ElementsAre("AnalyticsManager.suspend begun", "CoreEvents.highPriorityOnApplicationQuit",
                    "AnalyticsHandler.flush saved", "AnalyticsManager.flush saved",
                    "Server.quit saved", "CoreEvents.lowPriorityOnApplicationQuit saved"));
}

// The throwing listener belongs to a step that runs before the save. The use-statistics key is not
// in the store until the save of a pause or quit, so finding it shows that the steps after the
// failure were still run.
TEST_F(BootstrapTest, AFailingFanOutStepIsLoggedAndTheSaveStillHappens) {
    Boot("BootFull");
    CoreEvents::highPriorityOnApplicationPause.Subscribe(
        SubscriberId::Key(this), [](bool) { throw std::runtime_error("listener broke"); });
    Platform::LogCapture capture;
    host.Pause(true);
    EXPECT_TRUE(capture.Contains("step 'high-priority pause event' failed: listener broke"));
    EXPECT_TRUE(Platform::Prefs::HasKey("BUCKET_USE_STATS"));
}

// The storage permission on the first frame: asked once per install.
struct PermissionCase {
    const char* title;
    // The stored flag at boot: 0 for an install that has not asked yet, 1 for one that has.
    int askedBefore;
    // Two separate answers to whether the permission is held: this one from the device settings,
    // the next from the platform. They lead to different values of the flag.
    bool deviceReports;
    bool platformGranted;
    int askedAfter;
    bool requested;
};

// The titles contain spaces and colons, which GoogleTest does not allow in test names, so they are
// shown as the printed parameter instead.
void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.title;
}

class BootstrapPermissionTest : public BootstrapTest,
                                public ::testing::WithParamInterface<PermissionCase> {};

// The cases follow the checks in order. A flag of 1 ends it at once. If the device settings report
// the permission, nothing is asked and the flag stays 0. Otherwise the flag becomes 1, and a
// request goes out unless the platform already grants it. So 0 with neither holding it gives flag
// 1 and one request, while 0 with the platform holding it gives flag 1 and none.
TEST_P(BootstrapPermissionTest, AsksOnlyWhenNeverAskedAndNotHeld) {
    const PermissionCase& c = GetParam();
    Platform::Prefs::SetInt(Bootstrap::PERMISSIONS_ASKED_KEY, c.askedBefore);
    CoreTest::SetStoragePermission(c.deviceReports, c.platformGranted);
    Boot("BootFull");
    EXPECT_EQ(Platform::Prefs::GetInt(Bootstrap::PERMISSIONS_ASKED_KEY), c.askedAfter);
    if (c.requested) {
        EXPECT_THAT(CoreTest::PermissionRequests(), ElementsAre(Bootstrap::STORAGE_PERMISSION));
    } else {
        EXPECT_THAT(CoreTest::PermissionRequests(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootstrapPermissionTest,
    ::testing::Values(PermissionCase{.title = "already asked: nothing",
                                     .askedBefore = 1,
                                     .deviceReports = false,
                                     .platformGranted = false,
                                     .askedAfter = 1,
                                     .requested = false},
                      PermissionCase{.title = "held by the device settings: flag stays 0",
                                     .askedBefore = 0,
                                     .deviceReports = true,
                                     .platformGranted = false,
                                     .askedAfter = 0,
                                     .requested = false},
                      PermissionCase{.title = "held by the platform only: flag set, no request",
                                     .askedBefore = 0,
                                     .deviceReports = false,
                                     .platformGranted = true,
                                     .askedAfter = 1,
                                     .requested = false},
                      PermissionCase{.title = "not held: flag set, then asked",
                                     .askedBefore = 0,
                                     .deviceReports = false,
                                     .platformGranted = false,
                                     .askedAfter = 1,
                                     .requested = true}));

TEST_F(BootstrapTest, ARefusalIsNeverAskedAgainOnTheNextBoot) {
    CoreTest::SetStoragePermission(false, false);
    Boot("BootFull");
    host.Pause(true);  // the save flushes the store, the flag with it
    ASSERT_THAT(CoreTest::PermissionRequests(), ElementsAre(Bootstrap::STORAGE_PERMISSION));

    // Imitates a new process over the same store. The factories are put back for the second boot,
    // and the recorded device calls are cleared so that the final check counts requests from that
    // boot alone. Had the flag not been saved by the pause, the second boot would ask again.
    Engine::HeadlessHost::Reset();
    ZBCore::ServiceFactories::Get() = CoreTest::RecordingFactories();
    Platform::Prefs::Reset();        // a new process reads what was saved
    Platform::Device::ClearCalls();  // the profile still holds no permission
    Boot("BootFull");
    EXPECT_THAT(CoreTest::PermissionRequests(), IsEmpty());
}

TEST_F(BootstrapTest, PersistentServiceObjectsAreMadeUnderTheRightParents) {
    Boot("BootFull");
    GameObject* root = GameObject::Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsKeptAcrossScenes()) << "the start-up object's own object is kept";
    // A path such as "Root/AdsManager" matches by parent, so finding the object also proves where
    // it was placed. The next loop expects no parent at all.
    for (const char* name : {"DeviceSettingsManager", "AdsManager", "Haptics"}) {
        GameObject* object = GameObject::Find(std::string("Root/") + name);
        ASSERT_NE(object, nullptr) << name << " under the start-up object's parent";
        EXPECT_TRUE(object->IsKeptAcrossScenes()) << name;
    }
    for (const char* name : {"ZBInputController", "AppDelegateLoudspeaker"}) {
        GameObject* object = GameObject::Find(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->parent(), nullptr) << name << " at the top level";
        EXPECT_TRUE(object->IsKeptAcrossScenes()) << name;
    }
    int speakers = 0;
    for (auto* speaker : GameObject::FindObjectsOfType<ZBCore::Utils::AppDelegateLoudspeaker>()) {
        EXPECT_EQ(speaker->gameObject().name(), "AppDelegateLoudspeaker");
        EXPECT_EQ(speaker->gameObject().parent(), nullptr);
        ++speakers;
    }
    EXPECT_EQ(speakers, 2) << "the broadcaster step runs twice";
    EXPECT_EQ(Platform::Broadcast::StartCount(), 2);
    // Index 1 is the later of the two loudspeakers.
    EXPECT_EQ(Bootstrap::Instance()->appDelegateLoudspeaker(),
              GameObject::FindObjectsOfType<ZBCore::Utils::AppDelegateLoudspeaker>()[1])
        << "the second replaces the first reference";

    // A scene change leaves them all in place.
    SceneManager::LoadScene("Empty", Engine::LoadSceneMode::Single);
    host.Step();
    EXPECT_NE(GameObject::Find("Root/AdsManager"), nullptr);
    EXPECT_NE(Ziroduzi::Ads(), nullptr);
    // Calls through the facade into the ads service, which would fail if its object had gone with
    // the old scene.
    EXPECT_TRUE(Ziroduzi::Ads()->CanShowRewardAd("any"));
}

// The notification is sent through one loudspeaker, yet two unloads are logged: the event behind
// it is static, shared by both loudspeakers, and the step that makes them runs twice.
TEST_F(BootstrapTest, OneMemoryWarningUnloadsUnusedAssetsTwice) {
    Boot("BootFull");
    Platform::LogCapture capture;
    GameObject::Find("AppDelegateLoudspeaker")
        ->GetComponent<ZBCore::Utils::AppDelegateLoudspeaker>()
        ->_BroadcastUIApplicationDidReceiveMemoryWarningNotification();
    int unloads = 0;
    for (const auto& line : capture.Lines())
        unloads += line.message.find("unloading unused assets") != std::string::npos ? 1 : 0;
    EXPECT_EQ(unloads, 2);
}

// The first start-up object to run becomes the instance and keeps its place. The one
// "SaveDataManager" line shows that BootB removed itself before it built anything, not after.
TEST_F(BootstrapTest, ASecondStartUpObjectDestroysItselfAndRunsNothing) {
    Boot("BootTwice");
    EXPECT_EQ(std::count(Journal::Lines().begin(), Journal::Lines().end(), "SaveDataManager"), 1);
    EXPECT_NE(GameObject::Find("BootA"), nullptr);
    EXPECT_EQ(GameObject::Find("BootB"), nullptr) << "its whole object goes";
    EXPECT_EQ(GameObject::FindObjectsOfType<Bootstrap>().size(), 1u);
    EXPECT_EQ(Bootstrap::Instance(), GameObject::Find("BootA")->GetComponent<Bootstrap>());

    // Reloading the opening scene brings no second start-up either.
    Journal::Clear();
    // The kept BootA is still the instance, so both objects of the newly loaded scene give way.
    // With the journal cleared just before, a single line would mean that part of start-up ran
    // again.
    Boot("BootTwice");
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    EXPECT_EQ(GameObject::FindObjectsOfType<Bootstrap>().size(), 1u);
}

// The backend step throws after the backend client itself was built: none of
// the step's services is registered or told of pauses afterwards.
TEST_F(BootstrapTest, AThrowingStepLeavesItsServicesAbsentAndTheRestStarts) {
    // Replaces one recording factory and leaves the rest. It is called after the server is built
    // but before the step registers anything, so the failure falls in the middle of the step.
    ZBCore::ServiceFactories::Get().buildPlayerHandler = [](ZBCore::Services::IServer&,
                                                            ZBCore::Utils::DeviceSettingsManager*,
                                                            ZBCore::Services::IClientABTestSystem&)
        -> std::unique_ptr<ZBCore::Services::IPlayerHandler> {
        throw std::runtime_error("no network");
    };
    Platform::LogCapture capture;
    Boot("BootFull");
    EXPECT_TRUE(capture.Contains("step 'backend client' failed: no network"));
    EXPECT_EQ(Ziroduzi::Server(), nullptr);
    // Later steps ran, and read the backend client as absent.
    const auto& lines = Journal::Lines();
    // The server was built, yet the lines after it read as if there were none: "(no player)"
    // stands where a full boot has "player-7", and "(none)" where it has "server".
    EXPECT_NE(CoreTest::IndexOf(lines, "build Server(ServerInterface)"), -1);
    EXPECT_NE(CoreTest::IndexOf(lines, "AnalyticsHandler.initialize (no player)"), -1);
    EXPECT_NE(CoreTest::IndexOf(lines, "build XPromoManager(none)"), -1);
    EXPECT_NE(CoreTest::IndexOf(lines, "GameA.OnEnable"), -1);
    EXPECT_NE(Ziroduzi::Haptics(), nullptr);
    // The pause fan-out skips what is missing.
    Journal::Clear();
    host.Pause(true);
    EXPECT_EQ(CoreTest::IndexOf(Journal::Lines(), "Server."), -1);
    EXPECT_NE(CoreTest::IndexOf(Journal::Lines(), "AdsManager.DoOnApplicationPause(true)"), -1);
}

TEST_F(BootstrapTest, MissingFactoriesLeaveThoseServicesAbsent) {
    ZBCore::ServiceFactories::Reset();
    Platform::LogCapture capture;
    Boot("BootFull");
    EXPECT_TRUE(capture.Contains("no backend client registered"));
    // Ads and market come from factories, so both stay null. The core and haptics accesses do not
    // need one, which is why they must still be there.
    EXPECT_EQ(Ziroduzi::Ads(), nullptr);
    EXPECT_EQ(Ziroduzi::Market(), nullptr);
    ASSERT_NE(Ziroduzi::Core(), nullptr);
    ASSERT_NE(Ziroduzi::Haptics(), nullptr);
    EXPECT_NE(CoreTest::IndexOf(Journal::Lines(), "GameA.OnEnable"), -1);
    host.Pause(true);  // nothing to skip over crashes
    host.Quit();
}

// The missing interface must not end start-up: "start-up complete" is still logged and the core
// access exists. Its canvas and input controller are null, and the mouse queries have to answer
// false in that state instead of reaching for the controller.
TEST_F(BootstrapTest, NoCoreUIInterfaceMeansNoLoadingScreenAndNoInputController) {
    Platform::LogCapture capture;
    Boot("BootBare");
    EXPECT_TRUE(capture.Contains("no core-UI interface object"));
    EXPECT_EQ(GameObject::Find("LoadingScreen"), nullptr);
    EXPECT_TRUE(capture.Contains("start-up complete"));
    ASSERT_NE(Ziroduzi::Core(), nullptr);
    EXPECT_EQ(Ziroduzi::Core()->GetCanvas(), nullptr);
    EXPECT_EQ(Ziroduzi::Core()->inputController(), nullptr);
    EXPECT_EQ(GameObject::Find("ZBInputController"), nullptr);
    EXPECT_FALSE(Ziroduzi::Core()->GetMouseButtonDown(0));
    EXPECT_FALSE(Ziroduzi::Core()->GetMouseButtonUp(0));
    EXPECT_FALSE(Ziroduzi::Core()->GetMouseButton(0));
}

// The path shows the parent: with a canvas present, the loading screen is created below it and not
// at the top level.
TEST_F(BootstrapTest, WithACanvasTheLoadingScreenGoesUnderItAndStaysAcrossScenes) {
    Boot("BootFull");
    GameObject* screen = GameObject::Find("Root/Canvas/LoadingScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsKeptAcrossScenes());
    EXPECT_NE(Ziroduzi::Core()->GetCanvas(), nullptr);
}

// The gap is passed over and does not cut the list short, so GameA and GameB both end up active.
TEST_F(BootstrapTest, AnEmptySceneExecutionEntryIsSkippedWithALogLine) {
    Platform::LogCapture capture;
    Boot("BootFull");
    EXPECT_TRUE(capture.Contains("entry 1 of the scene execution order is empty; skipped"));
    EXPECT_TRUE(GameObject::Find("GameA")->activeSelf());
    EXPECT_TRUE(GameObject::Find("GameB")->activeSelf());
}

// The count is exactly 1 after a first boot, so counting twice in one start-up would fail here.
TEST_F(BootstrapTest, StartUpCountsTheBootInTheUseStatistics) {
    Boot("BootFull");
    ASSERT_NE(Ziroduzi::Core()->GetUseStats(), nullptr);
    EXPECT_EQ(Ziroduzi::Core()->GetUseStats()->GetNumberOfBoots(), 1);
}

// DestroyImmediate finishes before it returns, so the checks need no further frame. The facade,
// the instance and the memory-warning event are static and outlive the object. What they still
// held would point at destroyed services, so the facade and instance must read null and the event
// must have no subscribers left.
TEST_F(BootstrapTest, DestroyingTheStartUpObjectEmptiesTheFacade) {
    Boot("BootFull");
    ASSERT_NE(Ziroduzi::Core(), nullptr);
    GameObject::DestroyImmediate(GameObject::Find("Root"));
    EXPECT_EQ(Ziroduzi::Core(), nullptr);
    EXPECT_EQ(Bootstrap::Instance(), nullptr);
    EXPECT_EQ(ZBCore::Utils::AppDelegateLoudspeaker::ReceivedMemoryWarning.Count(), 0u);
}

}  // namespace
