// Client A/B groups: the draw over the group weights, assignment and storage, the packaged list.

#include "tests/server/TestRecords.h"

#include "PackagedPaths.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "server/ClientABTestSystem.h"
#include "server/JSON.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace ServerTest {
namespace {

using ZBServer::ClientABTest;
using ZBServer::ClientABTestGroup;
using ZBServer::ClientABTestScriptable;
using ZBServer::ClientABTestSystem;

// Names the groups by position, g0, g1 and so on, so an expected id tells directly which weight
// was hit.
ClientABTest ABTest(std::string id, std::vector<float> weights, bool assign = true) {
    ClientABTest test;
    test.assignPlayers = assign;
    test.brandolID = std::move(id);
    for (std::size_t i = 0; i < weights.size(); ++i)
        test.groups.push_back({"g" + std::to_string(i), weights[i]});
    return test;
}

// One draw: the weights, the drawn value (as a share of the sum, or an exact value), the group.
struct DrawCase {
    const char* name;
    std::vector<float> weights;
    // Handed back by the random source as it stands, without scaling, so a case can also lie
    // outside the range from zero to the sum of the weights.
    float r;
    const char* letter;
    const char* clientID;
};

// gtest finds this by argument-dependent lookup and prints the case name in failures instead of
// the raw bytes of the struct.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class DrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTest, TheFirstGroupWhoseRunningTotalReachesTheDrawIsChosen) {
    const DrawCase& c = GetParam();
    ClientABTestSystem system;
    float seenSum = -1;
    // The fake source records the sum it is offered and returns the case's value, so the test
    // checks both the range requested and the group picked from it.
    system.SetRandomSource([&](float sum) {
        seenSum = sum;
        return c.r;
    });
    // A starting value that no case expects, so a draw that leaves the letter unwritten fails.
    std::string letter = "unset";
    const std::optional<std::string> clientID =
        system.SelectGroupForTest(ABTest("t", c.weights), letter);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(clientID.has_value());
    EXPECT_EQ(*clientID, c.clientID);
    EXPECT_EQ(letter, c.letter);
    float sum = 0;
    for (float w : c.weights)
        sum += w;
    EXPECT_FLOAT_EQ(seenSum, sum);
}

// With weights 1 and 3 the running totals are 1 and 4: a draw of 1.0 reaches the first total and
// gives g0, while 1.0001 passes it and gives g1. The weights 0.1, 0.2 and 0.3 end at about 0.6, so
// 0.7 reaches no total and falls to the last group. NaN compares false with every total and ends
// there too.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawTest,
    ::testing::Values(
        DrawCase{"BottomEndIsTheFirstGroup", {1, 3}, 0.0f, "A", "g0"},
        DrawCase{"ExactlyTheFirstTotalIsStillTheFirstGroup", {1, 3}, 1.0f, "A", "g0"},
        DrawCase{"JustPastTheFirstTotalIsTheSecond", {1, 3}, 1.0001f, "B", "g1"},
        DrawCase{"TopEndIsTheLastGroup", {1, 3}, 4.0f, "B", "g1"},
        DrawCase{"ZeroWeightHeadOnlyForExactlyZero", {0, 1}, 0.0f, "A", "g0"},
        DrawCase{"ZeroWeightHeadIsSkippedAboveZero", {0, 1}, 1e-6f, "B", "g1"},
        DrawCase{"ThirdOfThree", {1, 1, 1}, 2.5f, "C", "g2"},
        DrawCase{"AllWeightsZero", {0, 0}, 0.0f, "A", "g0"},
        // Past the last total (rounding): the last group, never a letter past the end.
        DrawCase{"OvershootTakesTheLastGroup", {1, 3}, 4.0001f, "B", "g1"},
        DrawCase{"OvershootOfThreeGroups", {0.1f, 0.2f, 0.3f}, 0.7f, "C", "g2"},
        DrawCase{"NotANumberTakesTheLastGroup",
                 {1, 1},
                 std::numeric_limits<float>::quiet_NaN(),
                 "B",
                 "g1"}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

// Two systems with the same seed are drawn in lockstep, so a source that kept shared or outside
// state would make their letters part at some draw.
TEST(ClientABDrawTest, ASeededSourceSplitsOneToThreeAndRepeatsItsDraws) {
    ClientABTestSystem first;
    ClientABTestSystem second;
    first.SetRandomSource(ClientABTestSystem::SeededRandomSource(20240611));
    second.SetRandomSource(ClientABTestSystem::SeededRandomSource(20240611));
    // Group A covers 1 of 4 parts, so 2000 of the 8000 draws are expected, and counts from 1840 to
    // 2160 pass.
    const ClientABTest test = ABTest("t", {1, 3});
    int a = 0;
    constexpr int DRAWS = 8000;
    for (int i = 0; i < DRAWS; ++i) {
        std::string letter;
        std::string again;
        first.SelectGroupForTest(test, letter);
        second.SelectGroupForTest(test, again);
        ASSERT_EQ(letter, again) << "draw " << i;
        a += letter == "A" ? 1 : 0;
    }
    // A quarter, within four standard deviations (about 39 draws).
    EXPECT_NEAR(a, DRAWS / 4, 160);
}

TEST(ClientABDrawTest, ASeededSourceReachesBothEndsOfTheRange) {
    // The scaled draw has 2^24 + 1 steps: over many draws values near both ends come up.
    auto random = ClientABTestSystem::SeededRandomSource(7);
    // The extremes start at the opposite ends, so the draws themselves have to pull them apart.
    // With an even spread about 20 of the 200000 draws fall within 1e-4 of each end, and the fixed
    // seed makes the outcome the same on each run.
    float low = 1;
    float high = 0;
    for (int i = 0; i < 200000; ++i) {
        const float r = random(1.0f);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 1e-4f);
    EXPECT_GT(high, 1.0f - 1e-4f);
}

TEST(ClientABDrawTest, ATestWithoutGroupsChoosesNone) {
    ClientABTestSystem system;
    std::string letter = "unset";
    EXPECT_FALSE(system.SelectGroupForTest(ABTest("t", {}), letter).has_value());
    // The letter is cleared, not left at its old value, so a caller cannot mistake an earlier
    // letter for this test's.
    EXPECT_EQ(letter, "");
}

// ---- assignment ---------------------------------------------------------------------------------

class ClientABAssignTest : public ::testing::Test {
protected:
    // Starts with Reset so that global state left by earlier tests cannot leak in. The data folder
    // is set before the save data is initialised, which keeps stored choices inside this test's
    // own folder.
    void SetUp() override {
        Reset();
        Platform::Paths::SetDataDir(m_data.Path());
        m_save.Initialise(nullptr);
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr);
        m_system.SetRandomSource([](float sum) { return sum; });  // the last group
    }
    void TearDown() override { Reset(); }
    // The core goes first because it was given a pointer to m_save. TearDown calls this while the
    // members are still alive, so that pointer is dropped before its target is destroyed.
    static void Reset() {
        ZBCore::Ziroduzi::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    TestSupport::TempDir m_data;
    ZBCore::SaveData::SaveDataManager m_save;
    ClientABTestSystem m_system;
};

TEST_F(ClientABAssignTest, OnlyNewAssigningTestsWithAnIdAreAssignedStoredAndReported) {
    ClientABTestScriptable list;
    // Four entries each have one reason to be passed over: an empty id, assigning switched off, a
    // stored choice, and no groups. Only "new" qualifies; its weights 1, 2 and 3 sum to 6, the
    // fixture's source returns 6, and the third group is drawn.
    list.clientABTests = {ABTest("", {1, 1}), ABTest("off", {1, 1}, false), ABTest("done", {1, 1}),
                          ABTest("empty", {}), ABTest("new", {1, 2, 3})};
    m_system.SetTestList(list);
    // Stored before the assignment so that it counts as an earlier choice. A fresh draw for "done"
    // would give g1, so g0 below proves that none was made.
    ZBCore::Ziroduzi::Core()->SetString(ClientABTestSystem::AB_TEST_GROUP, "g0", "done");

    const std::optional<JsonTable> groups = m_system.AssignGroups();
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(groups->Size(), 1u);
    // The returned table carries the letter, while the stored value read on the next line is the
    // group's client id.
    EXPECT_EQ(groups->GetString("new"), "C");
    EXPECT_EQ(m_system.GetGroupIDFromTestID("new"), "g2");
    EXPECT_EQ(m_system.GetGroupIDFromTestID("done"), "g0") << "an earlier choice stays";
    EXPECT_EQ(m_system.GetGroupIDFromTestID("off"), "");
    EXPECT_EQ(m_system.GetGroupIDFromTestID("empty"), "");
    EXPECT_EQ(m_system.GetGroupIDFromTestID(""), "");

    // A later creation (the first one failed for good) sends nothing already assigned.
    EXPECT_FALSE(m_system.AssignGroups().has_value());
}

TEST_F(ClientABAssignTest, TheChoiceIsKeptInTheClientABBucketAcrossARestart) {
    ClientABTestScriptable list;
    list.clientABTests = {ABTest("t1", {1, 1})};
    m_system.SetTestList(list);
    ASSERT_TRUE(m_system.AssignGroups().has_value());
    // Has to come before the resets below, which drop everything held in memory.
    ZBCore::Ziroduzi::Core()->SaveBucketData();

    ZBCore::Ziroduzi::Reset();
    // After this the preferences have to be read from their file, so the key check that follows
    // proves the bucket was written.
    Platform::Prefs::Reset();
    EXPECT_TRUE(Platform::Prefs::HasKey("BUCKET_CLIENT_AB"));
    ZBCore::SaveData::SaveDataManager reloaded;
    reloaded.Initialise(nullptr);
    ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&reloaded, nullptr, {}, nullptr, nullptr, nullptr,
                                             nullptr, {}, nullptr);
    // Gets no random source from the test; g1 has to come from the stored choice, made when the
    // draw of 2 from weights 1 and 1 hit the last group.
    ClientABTestSystem later;
    later.SetTestList(list);
    EXPECT_EQ(later.GetGroupIDFromTestID("t1"), "g1");
    EXPECT_FALSE(later.AssignGroups().has_value());
    // The core was given a pointer to the local save data, which is destroyed when this body ends
    // and before TearDown runs, so the core has to be dropped here.
    ZBCore::Ziroduzi::Reset();
}

TEST_F(ClientABAssignTest, WithoutATestListNothingIsAssigned) {
    EXPECT_FALSE(m_system.AssignGroups().has_value());
    // A list that holds no tests has to behave like no list at all.
    ClientABTestScriptable none;
    m_system.SetTestList(none);
    EXPECT_FALSE(m_system.AssignGroups().has_value());
}

// ---- the packaged list --------------------------------------------------------------------------

TEST_F(ClientABAssignTest, TheListIsReadFromItsFileAndBadEntriesAreSkipped) {
    // Created before the list is read, so it catches the message about the bad entries.
    Platform::LogCapture log;
    const JsonValue parsed = JSON::JsonDecode(R"({"clientABTests": [
        {"brandolID": "t1", "groups": [{"clientID": "a", "weight": 1}, {"clientID": "b", "weight": 2.5}]},
        {"brandolID": "t2", "assignPlayers": false, "groups": [{"clientID": "x", "weight": 1}, 7]},
        "not a test"]})");
    const ClientABTestScriptable list = ClientABTestScriptable::FromTable(*parsed.AsTable());
    // The plain string in the list is dropped, leaving two tests. The number 7 among the second
    // test's groups is dropped in the same way, leaving that test with one group.
    ASSERT_EQ(list.clientABTests.size(), 2u);
    EXPECT_TRUE(list.clientABTests[0].assignPlayers) << "assigning is the default";
    ASSERT_EQ(list.clientABTests[0].groups.size(), 2u);
    EXPECT_EQ(list.clientABTests[0].groups[1].clientID, "b");
    EXPECT_FLOAT_EQ(list.clientABTests[0].groups[1].weight, 2.5f);
    EXPECT_FALSE(list.clientABTests[1].assignPlayers);
    EXPECT_EQ(list.clientABTests[1].groups.size(), 1u);
    EXPECT_TRUE(log.Contains("not an object"));
}

TEST_F(ClientABAssignTest, AMissingOrBrokenListFileMeansNoTests) {
    TestSupport::TempDir resources;
    Platform::Resources::SetRoot(resources.Path());
    std::filesystem::create_directories(resources.Path() / "Configs");
    // The unnamed stream closes at the end of this statement, so the broken text is in the file
    // before Load reads it.
    std::ofstream(resources.Path() / "Configs" / "Broken.json") << "{not json";
    Platform::LogCapture log;
    // Load takes the path without its extension: "Configs/Broken" finds Broken.json.
    EXPECT_FALSE(ClientABTestScriptable::Load("Configs/Missing").has_value());
    EXPECT_FALSE(ClientABTestScriptable::Load("Configs/Broken").has_value());
    EXPECT_TRUE(log.Contains("Configs/Broken"));
}

TEST_F(ClientABAssignTest, ThePackagedListReads) {
    // Climbs two folders from the fixtures to reach the project's real resources, so a packaged
    // list that no longer parses fails here. TearDown resets the root again.
    Platform::Resources::SetRoot(std::filesystem::path(POLICE_TEST_FIXTURES_DIR) / ".." / ".." /
                                 "resources");
    EXPECT_TRUE(ClientABTestScriptable::Load("Configs/ClientABTests").has_value());
}

}  // namespace
}  // namespace ServerTest
