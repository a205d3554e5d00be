/*
 * Checks the in-program test harness from registration to saved results. Functions marked by a
 * macro land in a program-wide registry; the node manager sorts them into named groups per mode,
 * and a runner calls them one after another, waiting for each callback before going on. Most tests
 * feed the manager a chosen list of registrations, either this file's own four or ones made on the
 * spot, so that the rest of the program does not affect the outcome. Results are written relative
 * to the current folder, which is why the fixture moves into a temporary one.
 */
#include "core/UnitTest/ZBUnitTestAttribute.h"
#include "core/UnitTest/ZBUnitTestCallback.h"
#include "core/UnitTest/ZBUnitTestNodeManager.h"

#include "../StartupTestSupport.h"
#include "core/Utils/CoroutineHelper.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Routine.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ZBCore::UnitTest;

namespace HarnessTests {

// The marked functions are static and can't capture anything, so they report through this shared
// list. The fixture clears it before each test.
std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// Each function notes that it ran and answers its callback before returning, which lets a whole
// run finish without a frame.
class SaveTests {
public:
    static void Late(ZBUnitTestCallback& callback) {
        Ran().push_back("late");
        callback.Success();
    }
    static void Early(ZBUnitTestCallback& callback) {
        Ran().push_back("early");
        callback.Success();
    }
    static void Fails(ZBUnitTestCallback& callback) {
        Ran().push_back("fails");
        callback.Failed();
    }
    static void InPlayMode(ZBUnitTestCallback& callback) {
        Ran().push_back("play");
        callback.Success();
    }
};

}  // namespace HarnessTests

// Late is registered ahead of Early so that sorting has something to do: priority 5 must end up
// after the -1 that an omitted priority gives. The tests below also index the registrations in
// this order, so new ones belong at the end.
ZB_UNIT_TEST(HarnessTests::SaveTests, Late, EDIT_MODE, "Saves", "late", 5);
ZB_UNIT_TEST(HarnessTests::SaveTests, Early, EDIT_MODE, "Saves", "early");
// The lower-case group name tests the sorting without case, and the qualified mode shows that the
// macro accepts that spelling too.
ZB_UNIT_TEST(HarnessTests::SaveTests, Fails, UnitTestType::EDIT_MODE, "audio", "fails", 0);
ZB_UNIT_TEST(HarnessTests::SaveTests, InPlayMode, PLAY_MODE, "Play", "in play mode");

namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// The registrations of this file.
std::vector<ZBUnitTestRegistration> Registered() {
    // The registry spans the whole program, so it is filtered by class name. Searching backwards
    // from position 0 can match only at the start, which makes this a prefix test; the names carry
    // a dot where the source has "::".
    std::vector<ZBUnitTestRegistration> mine;
    for (const auto& r : ZBUnitTestRegistry::All()) {
        if (r.className.rfind("HarnessTests.", 0) == 0) mine.push_back(r);
    }
    return mine;
}

// Flattens the groups to "group/test/priority", for example "Saves/late/5", so that one comparison
// covers both levels of order. An absent mode gives an empty list, the same as a mode without
// tests.
std::vector<std::string> Layout(const std::optional<ZBUnitTestNodeGroups>& groups) {
    std::vector<std::string> out;
    if (!groups) return out;
    for (const auto& [name, nodes] : *groups) {
        for (const auto& node : nodes)
            out.push_back(name + "/" + node->TestName() + "/" + std::to_string(node->Priority()));
    }
    return out;
}

// The name serves as both method name and test name, so it is copied each time and only the
// function and the group are moved. The mode is fixed to edit mode.
ZBUnitTestRegistration Marked(std::string name, int priority, ZBUnitTestFunction function,
                              std::string group = "g") {
    return {"Local.Tests", name, std::move(function),
            ZBUnitTestAttribute(EDIT_MODE, std::move(group), name, priority)};
}

// Runs in the current folder of a temporary directory of its own.
class UnitTestHarnessTest : public CoreTest::StartupFixture {
protected:
    // The old folder is remembered before the change, as the current folder belongs to the whole
    // process and has to be put back.
    void SetUp() override {
        StartupFixture::SetUp();
        HarnessTests::Ran().clear();
        m_previous = fs::current_path();
        fs::current_path(m_work.Path());
    }
    // The folder is left before m_work is destroyed with the fixture; a later test would otherwise
    // start in a directory that is gone.
    void TearDown() override {
        fs::current_path(m_previous);
        StartupFixture::TearDown();
    }

    fs::path ResultsFile(const std::string& mode) const {
        return m_work.Path() / "ZBTools" / "tmp" / ("ZembraUnitTestResults_" + mode + ".json");
    }

    TestSupport::TempDir m_work{"police-unit-tests"};
    fs::path m_previous;
};

TEST_F(UnitTestHarnessTest, TheMacroRegistersTheMarkedFunctionsWithTheirClassAndMark) {
    const auto mine = Registered();
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_EQ(mine[0].className, "HarnessTests.SaveTests");
    EXPECT_EQ(mine[0].methodName, "Late");
    EXPECT_EQ(mine[0].attribute->GroupName(), "Saves");
    EXPECT_EQ(mine[0].attribute->Priority(), 5);
    EXPECT_EQ(mine[1].attribute->Priority(), -1);  // not given
    EXPECT_EQ(mine[3].attribute->TestType(), PLAY_MODE);
    // Only the presence of the edit group is checked here, since other registrations in the
    // program may add to it.
    const ZBUnitTestNodeManager everything;  // the whole program's registry
    EXPECT_TRUE(everything.NodeInfoGroupEDIT().has_value());
}

TEST_F(UnitTestHarnessTest, TestsAreGroupedByNameAndOrderedByPriorityPerMode) {
    const ZBUnitTestNodeManager manager(Registered());
    // A plain comparison of characters would put "Saves" before "audio", as capitals have the
    // lower codes. Within Saves, -1 comes before 5.
    EXPECT_THAT(Layout(manager.NodeInfoGroupEDIT()),
                ElementsAre("audio/fails/0", "Saves/early/-1", "Saves/late/5"));
    EXPECT_THAT(Layout(manager.NodeInfoGroupPLAY()), ElementsAre("Play/in play mode/-1"));
    const auto& node = manager.NodeInfoGroupEDIT()->at(1).second.at(0);
    EXPECT_EQ(node->ClassName(), "HarnessTests.SaveTests");
    EXPECT_EQ(node->MethodName(), "Early");
    // No runner has been made for this manager, and the node's callback has no delegate yet.
    EXPECT_EQ(node->Callback().Delegate(), nullptr);
}

// Case is ignored at first, so "audio" precedes "Saves". Names that differ only in case are then
// ordered with the small letter first. Equal names give false in both directions, as a sort's
// comparison must.
TEST_F(UnitTestHarnessTest, GroupNamesSortWithoutCaseFirst) {
    EXPECT_TRUE(ZBUnitTestNodeManager::GroupNameLess("audio", "Saves"));
    EXPECT_TRUE(ZBUnitTestNodeManager::GroupNameLess("Audio", "saves"));
    EXPECT_TRUE(ZBUnitTestNodeManager::GroupNameLess("save", "Saves"));
    EXPECT_TRUE(ZBUnitTestNodeManager::GroupNameLess("saves", "Saves"));
    EXPECT_FALSE(ZBUnitTestNodeManager::GroupNameLess("Saves", "saves"));
    EXPECT_FALSE(ZBUnitTestNodeManager::GroupNameLess("Saves", "Saves"));
}

TEST_F(UnitTestHarnessTest, TheRunnerRunsTheEditTestsInOrderAndSavesTheirResults) {
    ZBUnitTestNodeManager manager(Registered());
    ZBUnitTestRunner runner(manager);
    auto* helper = ZBCore::Utils::CoroutineHelper::Instance();
    // The handle is checked without stepping a frame: the three callbacks are answered inside
    // their calls, so the routine reaches its end during Run.
    const Engine::RoutineHandle run = helper->Run(runner.RunEditModeAndSave());
    EXPECT_FALSE(run.IsRunning());  // every test finished at once
    // The group order outranks the priority: "fails" has 0 and still runs before "early" with -1.
    // A reported failure does not stop the tests after it.
    EXPECT_THAT(HarnessTests::Ran(), ElementsAre("fails", "early", "late"));

    const auto text = Platform::AtomicFile::Read(ResultsFile("EDIT_MODE"));
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\n    "), std::string::npos);  // pretty-printed
    const auto json = nlohmann::json::parse(*text);
    ASSERT_EQ(json.at("UnitTestInfo").size(), 3u);
    const auto& records = json.at("UnitTestInfo");
    // The whole record is compared, so an additional or missing key would fail the test too.
    EXPECT_EQ(
        records[0],
        (nlohmann::json{
            {"GroupName", "audio"}, {"TestName", "fails"}, {"Priority", 0}, {"Result", false}}));
    EXPECT_EQ(records[1].at("TestName"), "early");
    EXPECT_EQ(records[1].at("Result"), true);
    EXPECT_EQ(records[2].at("Priority"), 5);
    EXPECT_FALSE(fs::exists(ResultsFile("PLAY_MODE")));
}

// Finishes a frame after it was called.
Engine::Routine SucceedNextFrame(ZBUnitTestCallback* callback) {
    // The callback is held as a pointer across the wait, so it must stay alive until the next
    // frame.
    auto wait = Engine::NextFrame{};
    co_await wait;
    callback->Success();
}

TEST_F(UnitTestHarnessTest, EachTestIsWaitedForAndOneThatNeverFinishesStopsTheRun) {
    std::vector<std::string> ran;
    // Three ways to answer: a frame late, not at all, and at once. The third shows whether the run
    // ever gets past the second.
    ZBUnitTestNodeManager manager(std::vector<ZBUnitTestRegistration>{
        Marked("later", 1,
               [&](ZBUnitTestCallback& cb) {
                   ran.push_back("later");
                   ZBCore::Utils::CoroutineHelper::Instance()->Run(SucceedNextFrame(&cb));
               }),
        Marked("never", 2, [&](ZBUnitTestCallback&) { ran.push_back("never"); }),
        Marked("after", 3,
               [&](ZBUnitTestCallback& cb) {
                   ran.push_back("after");
                   cb.Success();
               }),
    });
    ZBUnitTestRunner runner(manager);
    const Engine::RoutineHandle run =
        ZBCore::Utils::CoroutineHelper::Instance()->Run(manager.RunAllMethodsEdit());
    // Run goes as far as the first wait, so "later" has been called but not answered, and "never"
    // must not have started.
    EXPECT_THAT(ran, ElementsAre("later"));
    host.RunFrames(3);
    EXPECT_THAT(ran, ElementsAre("later", "never"));
    // Sixty more frames change nothing: within that span no timeout moves the run on to "after",
    // and the handle still counts as running.
    host.RunFrames(60);
    EXPECT_THAT(ran, ElementsAre("later", "never"));
    EXPECT_TRUE(run.IsRunning());
}

// The exception must not come out of Run or the frames, where it would fail this test. It ends the
// routine instead, so "after" is not called and the list stays empty.
TEST_F(UnitTestHarnessTest, AThrowingTestEndsTheRun) {
    std::vector<std::string> ran;
    ZBUnitTestNodeManager manager(std::vector<ZBUnitTestRegistration>{
        Marked("throws", 1, [](ZBUnitTestCallback&) { throw std::runtime_error("broken test"); }),
        Marked("after", 2,
               [&](ZBUnitTestCallback& cb) {
                   ran.push_back("after");
                   cb.Success();
               }),
    });
    ZBUnitTestRunner runner(manager);
    Platform::LogCapture log;
    const Engine::RoutineHandle run =
        ZBCore::Utils::CoroutineHelper::Instance()->Run(manager.RunAllMethodsEdit());
    host.RunFrames(3);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_TRUE(ran.empty());
}

TEST_F(UnitTestHarnessTest, WithoutTestsBothModesAreAbsentAndNothingIsWritten) {
    ZBUnitTestNodeManager manager(std::vector<ZBUnitTestRegistration>{});
    EXPECT_FALSE(manager.NodeInfoGroupEDIT().has_value());
    EXPECT_FALSE(manager.NodeInfoGroupPLAY().has_value());
    // Saving an absent group counts as success and does not even create the output folder.
    EXPECT_TRUE(ZBUnitTestNodeManager::SaveToJson(manager.NodeInfoGroupEDIT(), "EDIT_MODE"));
    EXPECT_FALSE(fs::exists(m_work.Path() / "ZBTools"));
    // A registration without a mark is no test.
    ZBUnitTestNodeManager unmarked(std::vector<ZBUnitTestRegistration>{
        {"Local.Tests", "Plain", [](ZBUnitTestCallback&) {}, {}}});
    EXPECT_FALSE(unmarked.NodeInfoGroupEDIT().has_value());
}

TEST_F(UnitTestHarnessTest, ACallbackWithoutDelegateDoesNothingAndOneWithItSaysWhere) {
    ZBUnitTestCallback callback;
    EXPECT_NO_THROW(callback.Success());
    // Keeps just the last report as text. The path is cut to its file name because the full one
    // depends on where the sources were built.
    struct Where final : ZBUnitTestCallback::IDelegate {
        void OnSuccess(const std::string& name, const std::string& path, int line) override {
            seen = "success " + name + " " + fs::path(path).filename().string() + " " +
                   std::to_string(line);
        }
        void OnFailure(const std::string&, const std::string&, int line) override {
            seen = "failure " + std::to_string(line);
        }
        std::string seen;
    } where;
    callback.Initialise(&where);
    callback.Failed("Caller", "file.cpp", 12);
    EXPECT_EQ(where.seen, "failure 12");
    // The call must stay on the very next line: this number is __LINE__ plus one, and a line put
    // in between would make the last check fail.
    const int line = __LINE__ + 1;
    callback.Success();
    EXPECT_THAT(where.seen, ::testing::HasSubstr("UnitTestHarnessTest.cpp"));
    // The caller's line, not the header's.
    EXPECT_THAT(where.seen, ::testing::EndsWith(" " + std::to_string(line)));
}

}  // namespace
