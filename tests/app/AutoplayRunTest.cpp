// `police --autoplay N` as CI runs it: the bot plays the packaged levels
// headless against the embedded stand-in backend (or none), through the
// same touches a player makes. A run completes its levels and pays their
// earnings, the next run goes on from the saved level, a seed gives the same
// steps every time, a mixed run fails, continues and restarts and still
// finishes, consent is answered where it is asked, a boot promotion is
// closed, and a level whose chase cannot end fails the run, naming it.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "core/Utils/Compression.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

// Exit code of a run that did not get through its levels (App::EXIT_AUTOPLAY_FAILED).
constexpr int AUTOPLAY_FAILED = 6;

ProcessResult Autoplay(const std::string& arguments) {
    return RunPolice("--autoplay " + arguments);
}

// The bot's step lines ("level 2/3 chase: end reached at 41.2 s, frame 2472").
std::vector<std::string> StepLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0) lines.push_back(line);
    return lines;
}

// What each level-complete screen paid, in order.
std::vector<long long> Collected(const std::string& output) {
    std::vector<long long> paid;
    static const std::regex collect(R"(complete: collect (\d+) at)");
    for (std::sregex_iterator it(output.begin(), output.end(), collect), end; it != end; ++it)
        paid.push_back(std::stoll((*it)[1].str()));
    return paid;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

void WriteJson(const fs::path& file, const nlohmann::json& value) {
    std::ofstream(file) << value.dump(1);
}

// The level assets the start-up scene's level manager packages, in its order.
std::vector<std::string> PackagedLevels(const nlohmann::json& boot) {
    std::vector<std::string> levels;
    for (const auto& object : boot)
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "LevelManager")
                for (const auto& level : component["fields"]["m_data"])
                    levels.push_back(level.get<std::string>());
    return levels;
}

void DropTagged(nlohmann::json& objects, const std::string& tag) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& object : objects) {
        if (object.value("tag", "") == tag) continue;
        if (object.contains("children")) DropTagged(object["children"], tag);
        kept.push_back(object);
    }
    objects = kept;
}

// A copy of the packaged resources whose second level's chase has no end
// trigger. Its chase scene is copied under a new name first, so a first level
// that shares the scene keeps its end; with one level packaged, the second is
// a copy of the first under the id the backend's list names next. Returns
// the broken scene's name.
std::string MakeSecondChaseWithoutEnd(const fs::path& root) {
    fs::copy(POLICE_DEFAULT_RESOURCES_DIR, root, fs::copy_options::recursive);
    const fs::path bootFile = root / "Scenes/Boot.json";
    nlohmann::json boot = ReadJson(bootFile);
    std::vector<std::string> levels = PackagedLevels(boot);
    EXPECT_FALSE(levels.empty()) << "no packaged level";
    if (levels.empty()) return {};
    if (levels.size() == 1) {
        nlohmann::json second = ReadJson(root / (levels[0] + ".json"));
        second["fields"]["clientID"] = "level_2";
        WriteJson(root / "Levels/level_2.json", second);
        for (auto& object : boot)
            if (object.contains("components"))
                for (auto& component : object["components"])
                    if (component.value("type", "") == "LevelManager")
                        component["fields"]["m_data"].push_back("Levels/level_2");
        WriteJson(bootFile, boot);
        levels.push_back("Levels/level_2");
    }
    const fs::path levelFile = root / (levels[1] + ".json");
    nlohmann::json level = ReadJson(levelFile);
    const std::string chase = level["fields"]["chaseScene"]["m_name"].get<std::string>();
    nlohmann::json scene = ReadJson(root / "Scenes" / (chase + ".json"));
    DropTagged(scene, "EndOfLevel");
    const std::string broken = chase + "WithoutEnd";
    WriteJson(root / "Scenes" / (broken + ".json"), scene);
    level["fields"]["chaseScene"]["m_name"] = broken;
    WriteJson(levelFile, level);
    return broken;
}

// The cosmetic unlock record a run left in the data folder (the gameplay submodule bucket).
nlohmann::json CosmeticRecord(const fs::path& data) {
    Platform::Paths::SetDataDir(data);
    const nlohmann::json envelope = nlohmann::json::parse(
        Platform::Prefs::GetString("BUCKET_GAMEPLAYSUBMODULE"), nullptr, false);
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    if (!envelope.is_object()) return nullptr;
    const auto plain =
        ZBCore::Utils::Compression::DecompressStringGZip(envelope.value("data", std::string()));
    return nlohmann::json::parse(plain.value_or(""), nullptr, false);
}

class AutoplayRunTest : public ::testing::Test {
protected:
    std::string DataDir(const std::string& name) const {
        return " --data-dir " + (m_dir.Path() / name).string();
    }
    TestSupport::TempDir m_dir{"police-autoplay"};
};

TEST_F(AutoplayRunTest, ThreeLevelsPayTheirEarningsAndTheNextRunGoesOn) {
    const ProcessResult first = Autoplay("3" + DataDir("data"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("autoplay: 3 of 3 levels completed\n"), std::string::npos)
        << first.output;
    // A fresh data folder begins with character selection.
    EXPECT_NE(first.output.find("level 1/3 select: tapped officer"), std::string::npos);
    // The stand-in's settings: 100 + 2 x the level, for levels 0, 1 and 2.
    EXPECT_EQ(Collected(first.output), (std::vector<long long>{100, 102, 104})) << first.output;
    EXPECT_NE(first.output.find("autoplay: coins earned 306, bank 306\n"), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("x real time\n"), std::string::npos);
    // The second level fills the first cosmetic of the unlock order; claimed, it is worn.
    EXPECT_NE(first.output.find("progress reward claimed"), std::string::npos) << first.output;
    const nlohmann::json cosmetics = CosmeticRecord(m_dir.Path() / "data");
    ASSERT_TRUE(cosmetics.is_object()) << "no cosmetic record saved";
    EXPECT_EQ(cosmetics.value("current_cosmetic", ""), "officer_2") << cosmetics.dump();
    EXPECT_NE(cosmetics.value("unlocked_items", nlohmann::json()).dump().find("officer_2"),
              std::string::npos)
        << cosmetics.dump();
    EXPECT_NE(first.output.find("autoplay: peak resident memory "), std::string::npos);

    const ProcessResult second = Autoplay("1" + DataDir("data"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("level 1/1 start: begins: saved level 3 (level_1)"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find(" select: "), std::string::npos) << "the officer was chosen";
    EXPECT_NE(second.output.find("autoplay: coins earned 106, bank 412\n"), std::string::npos)
        << second.output;
}

TEST_F(AutoplayRunTest, FiveRunsOnOneFolderGetPastTheBootPromotion) {
    for (int run = 1; run <= 5; ++run) {
        const ProcessResult r = Autoplay("1" + DataDir("data"));
        ASSERT_EQ(r.exitCode, 0) << "run " << run << ":\n" << r.output;
        EXPECT_NE(r.output.find("autoplay: 1 of 1 levels completed\n"), std::string::npos)
            << r.output;
        // The stand-in's boot cross-promotion comes up on a folder's third boot.
        if (run == 3) {
            EXPECT_NE(r.output.find("level 1/1 start: promotion pop-up closed"), std::string::npos)
                << r.output;
        }
    }
}

TEST_F(AutoplayRunTest, TheSameSeedPlaysTheSameSteps) {
    // Side by side, so each run's answers and disk work race the other's.
    auto a = std::async(std::launch::async, [&] { return Autoplay("2 --seed 3" + DataDir("a")); });
    auto b = std::async(std::launch::async, [&] { return Autoplay("2 --seed 3" + DataDir("b")); });
    const ProcessResult first = a.get();
    const ProcessResult second = b.get();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::vector<std::string> steps = StepLines(first.output);
    EXPECT_GT(steps.size(), 10u) << first.output;
    EXPECT_EQ(steps, StepLines(second.output));
}

struct OneRun {
    const char* name;
    const char* arguments;
    int exitCode;
    std::vector<const char*> shown;  // each in the output
};
void PrintTo(const OneRun& c, std::ostream* os) {
    *os << c.name;
}

class AutoplayOneRunTest : public AutoplayRunTest, public ::testing::WithParamInterface<OneRun> {};

TEST_P(AutoplayOneRunTest, FinishesOrNamesWhereItStopped) {
    const OneRun& c = GetParam();
    std::string arguments = c.arguments + DataDir("data");
    std::string brokenScene;
    if (std::string(c.name) == "SecondChaseWithoutEnd") {
        const fs::path root = m_dir.Path() / "resources";
        brokenScene = MakeSecondChaseWithoutEnd(root);
        ASSERT_FALSE(brokenScene.empty());
        arguments += " --resources " + root.string();
    }
    const ProcessResult r = Autoplay(arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    for (const char* text : c.shown)
        EXPECT_NE(r.output.find(text), std::string::npos) << "no '" << text << "' in\n" << r.output;
    if (!brokenScene.empty()) {
        EXPECT_NE(r.output.find("police: autoplay failed: level 2/3 chase: "), std::string::npos)
            << r.output;
    }
    if (!brokenScene.empty()) {
        EXPECT_NE(r.output.find("scene " + brokenScene + ")"), std::string::npos) << r.output;
    }
    // Where consent is asked, it is answered before anything under it is pressed.
    if (const std::size_t closed = r.output.find("consent: closed"); closed != std::string::npos) {
        EXPECT_LT(closed, r.output.find("tapped officer")) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AutoplayOneRunTest,
    ::testing::Values(
        // The packaged settings and snapshot, no backend at all.
        OneRun{"BackendOff", "2 --backend off", 0, {"autoplay: 2 of 2 levels completed\n"}},
        // Level 1 continues its failed stage, level 2 restarts its police scene; the continue
        // is a rewarded video, so the debug ads are off for it to pay.
        OneRun{"MixedSeed7",
               "2 --mixed --seed 7 --ads off",
               0,
               {" failed at ", "fail panel: continue", "continued the failed stage",
                "fail panel: restart", "autoplay: 2 of 2 levels completed\n"}},
        // The packaged ads stand-in fails every rewarded video: the taser's too, so the
        // stage is passed by its choice instead.
        OneRun{"AdsOn", "1 --ads on", 0, {"taser taken", "autoplay: 1 of 1 levels completed\n"}},
        // Regions where consent is asked: the bot ticks, agrees and closes the pop-up (GB is
        // also a window's default region).
        OneRun{"ConsentInGermany",
               "3 --device country=DE",
               0,
               {"level 1/3 select: consent: ticked", "consent: agreed", "consent: closed",
                "autoplay: 3 of 3 levels completed\n"}},
        OneRun{"ConsentInBritain",
               "1 --device country=GB",
               0,
               {"consent: agreed", "consent: closed", "autoplay: 1 of 1 levels completed\n"}},
        // Level 1 plays; level 2's chase never ends and runs out of its budget.
        OneRun{"SecondChaseWithoutEnd",
               "3 --level-budget 60",
               AUTOPLAY_FAILED,
               {"level 1/3 reward: next start screen", "autoplay: 1 of 3 levels completed"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
