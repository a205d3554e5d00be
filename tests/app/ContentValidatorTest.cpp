// The content checker on the packaged resources and on broken copies of
// them: each small fault must come back as a problem naming its file and
// object, the way `police validate` prints it.

#include "AppTestSupport.h"

#include "PackagedPaths.h"
#include "app/PoliceApp.h"
#include "game/devtools/ContentValidator.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One row holds a single edit and the problem it must cause. The expected file is written without
// an extension, unlike the edited one, and can be another file: a change in
// Animators/TrafficCar.json is reported against a prefab that uses it. File and object are
// compared whole, so an empty object means the problem must name none; the last field need only
// occur somewhere in the message.
struct Broken {
    const char* name;
    const char* file;     // under resources/, with its extension
    const char* pointer;  // JSON pointer of the value changed; empty: the file is removed
    const char* value;    // JSON text put there; empty: the value is removed
    const char* expectedFile;
    const char* expectedObject;
    const char* expectedWhat;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// struct's raw bytes.
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.name;
}

// Array indices in the pointers count positions in the packaged files, so reordering a scene's
// children or components there moves these edits onto other objects. The value "null" and the
// empty value differ: the first writes a JSON null, the second erases the entry.
const Broken CASES[] = {
    {"MissingFailTimeline", "Scenes/Level1Police.json",
     "/1/children/0/components/0/fields/m_stagesList/1/m_failTimeline", "", "Scenes/Level1Police",
     "PoliceScene/Timelines m_stagesList[1].m_failTimeline", "no timeline"},
    // One decision more than the scene's stages, however many the level holds.
    {"StagesDifferFromDecisions", "Levels/level_1.json", "/fields/decisionsList/-", "{}",
     "Scenes/Level1Police", "PoliceScene/Timelines", "stages for the"},
    {"MissingKey", "Levels/level_1.json", "/fields/decisionsList/0/passBtnTextLocalisedKey",
     R"("Choice.NoSuchChoice")", "Levels/level_1", "decisionsList[0].passBtnTextLocalisedKey",
     "key 'Choice.NoSuchChoice' is not in the English table"},
    {"UnknownAnimatorState", "Timelines/Level1Police/Stage1_Idle.json", "/tracks/0/clips/0/state",
     R"("Cop-NoSuchState")", "Timelines/Level1Police/Stage1_Idle", "Characters/Cop",
     "unknown animator state 'Cop-NoSuchState'"},
    {"TimelineTargetMissing", "Timelines/Level1Police/Stage1_Fail.json", "/tracks/1/target",
     R"("UI/NoSuchPanel")", "Timelines/Level1Police/Stage1_Fail", "UI/NoSuchPanel",
     "target not in Scenes/Level1Police"},
    {"FailTimelineShowsNoPanel", "Timelines/Level1Police/Stage1_Fail.json", "/tracks/1", "",
     "Timelines/Level1Police/Stage1_Fail", "", "never activates the WastedStoryPanel"},
    {"TimelineFileRemoved", "Timelines/Level1Police/Stage2_Pass.json", "", "",
     "Timelines/Level1Police/Stage2_Pass", "", "not packaged"},
    {"NoEndTrigger", "Scenes/Level1Chase.json", "/3/components/0/fields/m_endOfLevelTrigger",
     "null", "Scenes/Level1Chase", "ChaseLevel", "no end trigger"},
    {"ZeroSpawnGap", "Scenes/Level1Chase.json", "/4/components/2/fields/m_minDistanceBetweenCars",
     "0", "Scenes/Level1Chase", "ApproachRoad", "gap range between cars is not above 0"},
    {"SpeedCurveReachesZero", "Config/GameplayConfig.json", "/fields/speedCurve/keys",
     "[[0, 8], [0.5, 0], [1, 8]]", "Config/GameplayConfig", "speedCurve",
     "it must stay above 0 up to 0.999"},
    {"UnknownComponentType", "Scenes/Level1Chase.json", "/4/components/2/type",
     R"("NoSuchSpawner")", "Scenes/Level1Chase", "ApproachRoad components[2]",
     "unknown component type 'NoSuchSpawner'"},
    // Level 2's scene sets the railway's trains over its template's.
    {"TrainGroupWithoutLengths", "Scenes/Level2Chase.json",
     "/7/overrides/1/fields/m_trains/0/MiddleCarriageLengths", "[]", "Scenes/Level2Chase",
     "Railway", "train 0 has 10 middle carriages but 0 lengths"},
    {"TrainGroupWithoutRear", "Scenes/Level2Chase.json",
     "/7/overrides/1/fields/m_trains/0/RearCarriage", "", "Scenes/Level2Chase", "Railway",
     "train 0 rear carriage names no template"},
    {"TrainCarriageWithoutCarAI", "Scenes/Level2Chase.json",
     "/7/overrides/1/fields/m_trains/0/MiddleCarriages/0", R"("Prefabs/Chase/Railway")",
     "Scenes/Level2Chase", "Railway",
     "train 0 middle carriage 0 'Prefabs/Chase/Railway' is no template with a CarAI"},
    {"ZeroJamGap", "Scenes/Level1Chase.json",
     "/3/children/0/components/2/fields/m_minDistanceBetweenCarsInTrafficJam", "0",
     "Scenes/Level1Chase", "ChaseLevel/Road",
     "the traffic jam's gap range between cars is not above 0"},
    {"UnknownSirenState", "Animators/PoliceSirens.json", "/layers/0/states/1/name", R"("Flashing")",
     "Scenes/Level1Chase", "ChaseLevel/PoliceCar/Sirens",
     "CarPlayer plays animator state 'FlashLights'"},
    {"TrafficCarCannotPullOver", "Animators/TrafficCar.json", "/layers/0/states/1/name",
     R"("Stopping")", "Prefabs/Chase/TrafficSedanBlue", "TrafficSedanBlue",
     "CarAI plays animator state 'PullOver'"},
    {"TaserTargetWithoutPickupDriver", "Scenes/Level1Police.json", "/4/children/1/components/2", "",
     "Scenes/Level1Police", "Characters/SuspectTarget",
     "on the TaserTarget layer without a PickupDriver"},
    // The target moved off the layer the shot is cast against.
    {"TaserStageWithoutTarget", "Scenes/Level1Police.json", "/4/children/1/layer", "0",
     "Scenes/Level1Police", "PoliceScene/Timelines m_stagesList[1]",
     "stage 2 offers the taser, but no collider on the TaserTarget layer has a PickupDriver"},
    // The end trigger before the first cross street: nothing to time.
    {"RouteWithoutCrossTraffic", "Scenes/Level1Chase.json", "/3/children/3/position",
     "[10, 0, 100]", "Scenes/Level1Chase", "ChaseLevel",
     "no other road's traffic crosses the route"},
};

// A copy of the packaged resources with one file changed.
class BrokenCopy {
public:
    // The whole tree is copied, not just the edited file, because the checks follow references
    // between files. Everything is finished in the constructor, so the copy is ready to validate
    // once the object exists.
    explicit BrokenCopy(const Broken& c) : m_dir("police-validate") {
        fs::copy(POLICE_DEFAULT_RESOURCES_DIR, root(), fs::copy_options::recursive);
        const fs::path file = root() / c.file;
        // As a JSON pointer the empty string would mean the whole document; here it is taken as
        // the mark for removing the file, and the row's value is not read.
        if (std::string(c.pointer).empty()) {
            fs::remove(file);
            return;
        }
        nlohmann::json doc;
        // The temporary stream closes at the end of this statement, before the same path is opened
        // for writing below. Malformed JSON throws and fails the test.
        std::ifstream(file) >> doc;
        const nlohmann::json::json_pointer at(c.pointer);
        if (std::string(c.value).empty()) {
            // Erasing goes through the parent, since an array needs an iterator and an object a
            // key lookup. For "/tracks/1" the parent is "/tracks" and the last part "1", so
            // begin() + 1 is erased and later tracks move down one place. The entry must exist in
            // the packaged file.
            doc[at.parent_pointer()].erase(doc[at.parent_pointer()].is_array()
                                               ? doc[at.parent_pointer()].begin() +
                                                     std::stoi(at.back())
                                               : doc[at.parent_pointer()].find(at.back()));
        } else {
            // Indexing by pointer creates what is not there: the "-" in "/fields/decisionsList/-"
            // appends, so "{}" adds one empty decision. A misspelt last key would likewise add a
            // member and leave the intended one as it was. The value is parsed as JSON, which is
            // why string values carry their own quotes.
            doc[at] = nlohmann::json::parse(c.value);
        }
        // The temporary stream is flushed and closed at the end of this statement, so the
        // validator reads the complete file.
        std::ofstream(file) << doc.dump(1);
    }
    fs::path root() const { return m_dir.Path() / "resources"; }

private:
    TestSupport::TempDir m_dir;
};

// The log, the headless host and the resource root are shared by the whole process, so they are
// put back around each test that runs the validator in-process.
class ContentValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        App::RegisterComponents();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        // A broken copy's root must not carry over: ThePackagedResourcesPass sets no root of its
        // own.
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    // Plain strings let a failed expectation show the problems as readable text.
    static std::vector<std::string> Lines(const ContentValidator::Report& report) {
        std::vector<std::string> lines;
        for (const auto& p : report.problems)
            lines.push_back(p.ToString());
        return lines;
    }
};

TEST_F(ContentValidatorTest, ThePackagedResourcesPass) {
    const ContentValidator::Report report = ContentValidator::Run();
    EXPECT_THAT(Lines(report), ::testing::IsEmpty());
    // These lower bounds keep an empty problem list from passing when no level or scene was looked
    // at.
    EXPECT_GE(report.levels, 1);
    EXPECT_GE(report.scenes, 2);
}

class BrokenCopyTest : public ContentValidatorTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenCopyTest, IsRefusedNamingFileAndObject) {
    const Broken& c = GetParam();
    const BrokenCopy copy(c);
    // The root has to be set before Run, and the copy stays in scope until the checks are done.
    Platform::Resources::SetRoot(copy.root());
    const ContentValidator::Report report = ContentValidator::Run();
    bool found = false;
    // One edit may cause several problems, so a single match is enough and the others are allowed.
    for (const auto& p : report.problems)
        if (p.file == c.expectedFile && p.object == c.expectedObject &&
            p.what.find(c.expectedWhat) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << "no problem \"" << c.expectedFile << ": " << c.expectedObject << ": ..."
                       << c.expectedWhat << "...\" among:\n"
                       << ::testing::PrintToString(Lines(report));
}

// The row's name ends the test's name, as in
// Faults/BrokenCopyTest.IsRefusedNamingFileAndObject/ZeroSpawnGap, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenCopyTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The command itself: exit 0 with the summary on the packaged files, 1 with
// the problem's line on a broken copy.
TEST(PoliceValidateCommand, ExitsZeroOnThePackagedResources) {
    const AppTest::ProcessResult run = AppTest::RunPolice("validate");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("ok: "));
    EXPECT_THAT(run.output, HasSubstr(" scenes"));
}

TEST(PoliceValidateCommand, PrintsTheProblemAndExitsOneOnABrokenCopy) {
    // The index counts from zero, so a row inserted above the ninth would run another fault
    // against the fixed text below.
    const BrokenCopy copy(CASES[8]);  // the zero spawn gap
    const AppTest::ProcessResult run =
        AppTest::RunPolice("validate --resources " + copy.root().string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // Unlike the table's partial match, this pins the printed form "file: object: message" up to
    // its newline.
    EXPECT_THAT(run.output, HasSubstr("Scenes/Level1Chase: ApproachRoad: the spawner's gap range "
                                      "between cars is not above 0\n"));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("ok: ")));
}

TEST(PoliceValidateCommand, AMissingFolderIsNamed) {
    const AppTest::ProcessResult run = AppTest::RunPolice("validate --resources /nonexistent/res");
    // A missing folder has its own exit code, distinct from the 1 for problems found in the
    // content.
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_THAT(run.output, HasSubstr("no folder at '/nonexistent/res'"));
}

}  // namespace
