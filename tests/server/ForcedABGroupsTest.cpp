// Forced client A/B groups: with the testers' mode on, the packaged selection screen lists the
// packaged tests before the player is created, a choice is stored at once, and the creation
// that follows the done button carries the chosen letters to the stand-in's player record.
// With the mode off (or no screen to show) the player is created at once with drawn groups.

#include "tests/core/UI/UITestSupport.h"
#include "tests/server/PlayerTestSupport.h"

#include "PackagedPaths.h"
#include "core/CoreTypes.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "platform/anim/AnimTypes.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "server/ABTestOptionItem.h"
#include "server/ABTestSelectionCell.h"
#include "server/ABTestsSelection.h"
#include "server/ServerInterface.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <utility>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ZBServer::ABTestOptionItem;
using ZBServer::ABTestSelectionCell;
using ZBServer::ABTestsSelection;

// The host's interface object as the boot scene sets it.
class ABHost : public ZBServer::ServerInterface {
public:
    // Sets the screen's template path and the path of the packaged test list. Both are read
    // through the host given to m_clientAB.Initialise, so a test that wants other paths calls this
    // before StartNewPlayer.
    void Set(std::string screen, std::string list) {
        m_prefabForceABSystem.path = std::move(screen);
        m_clientAB = std::move(list);
    }
};

class ForcedABGroupsTest : public PlayerHandlerFixture {
protected:
    // Builds on the player fixture, then replaces its core services with a set that has a UI. The
    // types of the screen, its rows and its options are all registered before a test can
    // instantiate the packaged template, which is made of them.
    void SetUp() override {
        PlayerHandlerFixture::SetUp();
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBCore::RegisterCoreTypes();
        Engine::ComponentRegistry::AddStaticRegistration(&ABTestsSelection::RegisterType);
        Engine::ComponentRegistry::AddStaticRegistration(&ABTestSelectionCell::RegisterType);
        Engine::ComponentRegistry::AddStaticRegistration(&ABTestOptionItem::RegisterType);
        // The pop-up count is static, and NoScreenTest compares it with 0.
        ZBCore::UI::PopUpBase::Reset();

        m_canvas = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        m_canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvas = m_canvas->AddComponent<Engine::UI::Canvas>();
        auto* coreDelegate = m_canvas->AddComponent<CoreUITest::TestCoreUIDelegate>();
        coreDelegate->canvas = canvas;
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(coreDelegate));
        // The fixture's core access has no UI; the first registration holds, so start again.
        ZBCore::Ziroduzi::Reset();
        // The save is passed again along with the UI, because a chosen group is stored and read
        // back through the core services.
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, &m_coreUI, nullptr,
                                                 nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&m_analytics, &m_analytics);

        m_abHost = Engine::GameObject::Create("ServerInterface")->AddComponent<ABHost>();
        m_abHost->Set("Prefabs/Popups/ABTestsSelection", "Configs/ClientABTests");
        // Every drawn group is the first.
        m_clientAB.SetRandomSource([](float) { return 0.0f; });
    }

    // The forced mode is a static switch, so it is turned off here or it would carry over into the
    // next test. The handler is released first, while the services and the base fixture it was
    // started with still exist.
    void TearDown() override {
        ClientABTestSystem::SetForceABTestMode(false);
        m_handler.reset();
        ZBCore::Ziroduzi::Reset();
        PlayerHandlerFixture::TearDown();
        ZBCore::UI::PopUpBase::Reset();
        ZBCore::Events::CoreEvents::Reset();
        ZBCore::Events::UIEvents::Reset();
    }

    // The A/B system has to be initialised before the handler starts, since the start is where the
    // screen is shown or the groups are drawn. Passing false asks for a new player;
    // AnExistingPlayerIsFetchedWithoutTheScreen passes true.
    void StartNewPlayer() {
        m_clientAB.Initialise(Engine::Ref<ZBServer::ServerInterface>(m_abHost));
        Start(false);
    }
    // Returns the screen when exactly one exists and null otherwise. A test that needs the screen
    // therefore also checks that it was not shown twice.
    static ABTestsSelection* Screen() {
        const auto shown = Engine::GameObject::FindObjectsOfType<ABTestsSelection>();
        return shown.size() == 1 ? shown[0] : nullptr;
    }
    // Finds a row by its test ID rather than its position, so the press lists in the cases don't
    // depend on the order of the packaged tests. An unknown ID gives null, which the caller
    // asserts on.
    static ABTestSelectionCell* Row(ABTestsSelection& screen, const std::string& testID) {
        for (ABTestSelectionCell* cell : screen.GetCells())
            if (cell->GetTestName() == testID) return cell;
        return nullptr;
    }
    // The groups the stand-in keeps on the player the client created.
    nlohmann::json BackendGroups() {
        // Before the server exists, or before it has a player ID, the lookup uses an empty ID.
        // When no player is found the result is a null JSON value, which differs from the objects
        // the tests expect.
        const std::string id = m_server ? m_server->GetAuthPlayerId() : std::string();
        const auto row = m_service.Data().FindPlayer(id);
        return row ? row->abGroups : nlohmann::json();
    }
    // Gives the stored name of the group, such as "gentle", and not its letter. An empty string is
    // the default and means nothing was stored.
    std::string Stored(const std::string& testID) {
        return ZBCore::Ziroduzi::Core()->GetString(ClientABTestSystem::AB_TEST_GROUP, "", testID);
    }

    ZBCore::CoreUI m_coreUI;
    Engine::GameObject* m_canvas = nullptr;
    ABHost* m_abHost = nullptr;
};

// The mode is switched on before the start, because it is consulted when the creation would begin.
// The done button is never pressed here, so the creation must stay on hold.
TEST_F(ForcedABGroupsTest, TheScreenListsThePackagedTestsAndHoldsTheCreationBack) {
    ClientABTestSystem::SetForceABTestMode(true);
    StartNewPlayer();
    ABTestsSelection* screen = Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->gameObject().parent(), m_canvas);

    // Two parallel lists: options[i] holds the labels of the test named in tests[i]. Each pass
    // opens a new inner list and fills it from that row.
    std::vector<std::string> tests;
    std::vector<std::vector<std::string>> options;
    for (ABTestSelectionCell* cell : screen->GetCells()) {
        tests.push_back(cell->GetTestName());
        options.emplace_back();
        for (ABTestOptionItem* option : cell->GetOptions())
            options.back().push_back(option->GetLabel());
        // A fresh screen has no option preselected, so a tester who presses nothing leaves the
        // test to the draw.
        EXPECT_FALSE(cell->GetSelected().has_value()) << cell->GetTestName();
    }
    // ElementsAre compares the order too, so rows and options must appear as the packaged list
    // gives them. A label joins the letter that goes to the backend with the name that is stored:
    // "B: gentle" is sent as "B" and saved as "gentle".
    EXPECT_THAT(tests, ElementsAre("chase_difficulty", "reward_pacing"));
    EXPECT_THAT(options, ElementsAre(ElementsAre("A: standard", "B: gentle"),
                                     ElementsAre("A: control", "B: faster", "C: slower")));

    // Long enough for a creation that was not held back to show up in the journal.
    RunFor(1.0);
    EXPECT_FALSE(Journaled("NewPlayer")) << "no player before the tester is done";
    EXPECT_TRUE(m_server->GetAuthPlayerId().empty());
}

// Which options a tester presses before done, and what the stand-in then keeps.
struct ChoiceCase {
    const char* name;
    // Pairs of test ID and zero-based option index, pressed in this order. For example,
    // {"reward_pacing", 2} presses "C: slower".
    std::vector<std::pair<std::string, std::size_t>> presses;
    // The letters expected on the created player, keyed by test ID. Tests that nobody pressed
    // appear too, with their drawn group.
    nlohmann::json backendGroups;
    // The group names expected in the save once the player is created.
    std::string storedChase;
    std::string storedReward;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class ForcedChoiceTest : public ForcedABGroupsTest,
                         public ::testing::WithParamInterface<ChoiceCase> {};

// Presses the options, checks that the last press is already stored, then presses done and
// compares both the backend's letters and the stored names. The creation starts only after the
// done button.
TEST_P(ForcedChoiceTest, IsStoredAtOnceAndTheCreationCarriesIt) {
    const ChoiceCase& c = GetParam();
    ClientABTestSystem::SetForceABTestMode(true);
    StartNewPlayer();
    ABTestsSelection* screen = Screen();
    ASSERT_NE(screen, nullptr);
    for (const auto& [testID, index] : c.presses) {
        ABTestSelectionCell* row = Row(*screen, testID);
        ASSERT_NE(row, nullptr) << testID;
        // The index is checked before it is used, since an option that is missing from the row
        // would otherwise be read out of bounds.
        ASSERT_LT(index, row->GetOptions().size());
        Engine::UI::Button* button = row->GetOptions()[index]->GetComponent<Engine::UI::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
        EXPECT_TRUE(row->GetOptions()[index]->IsSelected());
    }
    // A press is stored at once, before the player exists.
    if (!c.presses.empty()) {
        // Only the last press is checked here, as no later one can replace it, so its value equals
        // the final one. In AChangedMindKeepsTheLastPress the presses are 0 then 1, and the stored
        // chase group is "gentle".
        const std::string& last = c.presses.back().first;
        EXPECT_EQ(Stored(last), last == "chase_difficulty" ? c.storedChase : c.storedReward);
    }

    ASSERT_NE(screen->GetDoneButton(), nullptr);
    screen->GetDoneButton()->Press();
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    EXPECT_EQ(BackendGroups(), c.backendGroups);
    EXPECT_EQ(Stored("chase_difficulty"), c.storedChase);
    EXPECT_EQ(Stored("reward_pacing"), c.storedReward);
    // The done button also closes the screen.
    EXPECT_EQ(Screen(), nullptr);
}

// The random source always returns 0, so a test left alone gets its first group. In
// OneChosenTheOtherDrawn the press on index 1 gives reward_pacing "B" and "faster", while
// chase_difficulty is drawn as "A" and "standard". The nested braces become a JSON object because
// each inner pair starts with a string.
INSTANTIATE_TEST_SUITE_P(
    Presses, ForcedChoiceTest,
    ::testing::Values(ChoiceCase{"BothChosen",
                                 {{"chase_difficulty", 1}, {"reward_pacing", 2}},
                                 {{"chase_difficulty", "B"}, {"reward_pacing", "C"}},
                                 "gentle",
                                 "slower"},
                      ChoiceCase{"OneChosenTheOtherDrawn",
                                 {{"reward_pacing", 1}},
                                 {{"chase_difficulty", "A"}, {"reward_pacing", "B"}},
                                 "standard",
                                 "faster"},
                      ChoiceCase{"AChangedMindKeepsTheLastPress",
                                 {{"chase_difficulty", 0}, {"chase_difficulty", 1}},
                                 {{"chase_difficulty", "B"}, {"reward_pacing", "A"}},
                                 "gentle",
                                 "control"},
                      ChoiceCase{"NoneChosenAllDrawn",
                                 {},
                                 {{"chase_difficulty", "A"}, {"reward_pacing", "A"}},
                                 "standard",
                                 "control"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Ways the screen does not come up: the player is created at once, with drawn groups.
struct NoScreenCase {
    const char* name;
    // Whether the testers' mode is on. The path below is the screen's template, and an empty one
    // leaves nothing to show even with the mode on.
    bool mode;
    std::string screen;
};

void PrintTo(const NoScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class NoScreenTest : public ForcedABGroupsTest,
                     public ::testing::WithParamInterface<NoScreenCase> {};

// The player must be created without any press, so a creation that still waited for the screen
// would fail the RunUntil below.
TEST_P(NoScreenTest, NothingShowsAndThePlayerIsCreatedWithDrawnGroups) {
    ClientABTestSystem::SetForceABTestMode(GetParam().mode);
    // Replaces the screen path from SetUp before StartNewPlayer hands the host to the A/B system.
    // The test list stays the same, so groups can still be drawn.
    m_abHost->Set(GetParam().screen, "Configs/ClientABTests");
    StartNewPlayer();
    EXPECT_EQ(Screen(), nullptr);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    EXPECT_EQ(BackendGroups(), nlohmann::json({{"chase_difficulty", "A"}, {"reward_pacing", "A"}}));
    // Drawn groups reach the player but are not recorded as forced ones.
    EXPECT_TRUE(m_clientAB.GetForcedGroups().Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoScreenTest,
                         ::testing::Values(NoScreenCase{"ModeOff", false,
                                                        "Prefabs/Popups/ABTestsSelection"},
                                           NoScreenCase{"ModeOnWithoutAScreen", true, ""}),
                         [](const ::testing::TestParamInfo<NoScreenCase>& info) {
                             return std::string(info.param.name);
                         });

// A fetched player was created long ago: the screen has nothing to hold back.
TEST_F(ForcedABGroupsTest, AnExistingPlayerIsFetchedWithoutTheScreen) {
    ClientABTestSystem::SetForceABTestMode(true);
    m_clientAB.Initialise(Engine::Ref<ZBServer::ServerInterface>(m_abHost));
    // True starts the handler for a player that already exists. The mode is on, yet the fetch
    // finishes with no button pressed.
    Start(true);
    EXPECT_EQ(Screen(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Journaled("GotPlayer"); }));
}

// Forcing checks what it is given.
TEST_F(ForcedABGroupsTest, ForcingAnUnknownTestOrGroupChangesNothing) {
    // Loads the packaged tests that ForceGroup checks against. The testers' mode is left off, so
    // forcing a group does not depend on it.
    m_clientAB.Initialise(Engine::Ref<ZBServer::ServerInterface>(m_abHost));
    EXPECT_FALSE(m_clientAB.ForceGroup("no_such_test", 0));
    // chase_difficulty has two groups, at indices 0 and 1, so 2 is the first index out of range.
    // The same index would be valid for reward_pacing, which has three.
    EXPECT_FALSE(m_clientAB.ForceGroup("chase_difficulty", 2));
    EXPECT_FALSE(m_clientAB.ForceGroup("", 0));
    EXPECT_TRUE(m_clientAB.GetForcedGroups().Empty());
    EXPECT_EQ(Stored("chase_difficulty"), "");
    // The accepted call shows that the refusals above came from their arguments. Index 1 is stored
    // by name, as "gentle".
    EXPECT_TRUE(m_clientAB.ForceGroup("chase_difficulty", 1));
    EXPECT_EQ(Stored("chase_difficulty"), "gentle");
}

}  // namespace
}  // namespace ServerTest
