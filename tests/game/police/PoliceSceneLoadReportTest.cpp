// A police scene that falls short of its level (fewer stages than
// decisions, a stage without a required timeline) says so once, as an error
// line at its load, and still plays through: each pass moves on and the
// story reaches the level-complete screen instead of hanging at the gap.

#include "StoryTestSupport.h"

#include "platform/device/Log.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>

namespace {

struct ShortScene {
    const char* name;
    const char* scene;    // the fixture scene played
    const char* removed;  // JSON pointer of the stage slot taken out of it; empty: none
    int passes;           // the passes that end the story
    const char* expected;
};

void PrintTo(const ShortScene& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* STAGES = "/1/children/0/components/0/fields/m_stagesList";

const ShortScene CASES[] = {
    {"FewerStagesThanDecisions", "FixturePoliceOneStage", "", 1,
     "LevelRoot 'PoliceScene': 1 stages for the 3 decisions of level"},
    {"NoIdleTimeline", "FixturePolice", "/0/m_idleTimeline", 3,
     "required timelines missing: stage 0 idle"},
    {"NoPassTimeline", "FixturePolice", "/1/m_passTimeline", 3,
     "required timelines missing: stage 1 pass"},
    {"NoFailTimeline", "FixturePolice", "/2/m_failTimeline", 3,
     "required timelines missing: stage 2 fail"},
};

class PoliceSceneLoadReport : public StoryTest::StoryFixture,
                              public ::testing::WithParamInterface<ShortScene> {
protected:
    // The fixture scene with one stage slot taken out, beside it in the
    // overlay; returns its scene name.
    std::string Without(const std::string& scene, const std::string& slot) {
        const std::filesystem::path from = m_root / "Scenes" / (scene + ".json");
        nlohmann::json doc;
        std::ifstream(from) >> doc;
        const nlohmann::json::json_pointer at(std::string(STAGES) + slot);
        doc[at.parent_pointer()].erase(at.back());
        const std::string name = scene + "Short";
        std::ofstream(m_root / "Scenes" / (name + ".json")) << doc.dump(1);
        return name;
    }
};

TEST_P(PoliceSceneLoadReport, LogsOneLineAtTheLoadAndStillPlaysThrough) {
    const ShortScene& c = GetParam();
    const std::string scene = *c.removed ? Without(c.scene, c.removed) : std::string(c.scene);
    Platform::LogCapture capture;
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel(3, scene)));

    const auto lines = capture.Lines();
    const auto reported = std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.level == Platform::LogLevel::Error &&
               line.message.find(c.expected) != std::string::npos;
    });
    EXPECT_EQ(reported, 1) << "one error line at the load with \"" << c.expected << "\"";

    WaitForChoices();
    for (int pass = 0; pass < c.passes; ++pass)
        Choose(Stage::NEXT_STAGE);
    RunUntil([] { return TopScreen() == "LevelCompleteScreen"; }, 80);
    EXPECT_EQ(TopScreen(), "LevelCompleteScreen");

    const auto after = capture.Lines();
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [&](const auto& line) {
                                return line.message.find(c.expected) != std::string::npos;
                            }),
              1)
        << "told at the load only, not again in play";
}

INSTANTIATE_TEST_SUITE_P(ShortScenes, PoliceSceneLoadReport, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
