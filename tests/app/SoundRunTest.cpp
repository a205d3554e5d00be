// What a played level sounds like, read from its sound log (`police
// --sound-log FILE`): each clip started, with the simulated time and what
// started it; the clips of a level (the buttons, the siren, the taser, the
// fail panel, the level's end and its coins); and every button the bot
// presses heard once, as the press's own sound.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "game/flow/GameplayEvents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

struct SoundLine {
    double time = 0;
    std::string clip;
    std::string cause;
};

// "12.350": whole seconds, a point and three decimals.
bool IsTime(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == 0 || point == std::string::npos || text.size() != point + 4) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c));
    });
}

// The log's lines; one that is not "seconds clip cause" fails the test.
std::vector<SoundLine> ReadSoundLog(const fs::path& file) {
    std::vector<SoundLine> lines;
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) {
        const std::size_t first = text.find(' ');
        const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        if (second == std::string::npos || second == first + 1 || second + 1 >= text.size() ||
            !IsTime(text.substr(0, first)) || text[second + 1] == ' ') {
            ADD_FAILURE() << "not a sound line: '" << text << "'";
            continue;
        }
        lines.push_back({std::stod(text.substr(0, first)),
                         text.substr(first + 1, second - first - 1), text.substr(second + 1)});
    }
    return lines;
}

struct LevelCase {
    const char* name;
    const char* arguments;
    std::vector<std::string> clips;  // each started at least once
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundLogRunTest : public ::testing::TestWithParam<LevelCase> {
protected:
    TestSupport::TempDir m_dir{"police-sound-log"};
};

TEST_P(SoundLogRunTest, ALevelStartsItsClipsEachWithWhatStartedIt) {
    const LevelCase& c = GetParam();
    const fs::path log = m_dir.Path() / "sound.log";
    const ProcessResult r =
        RunPolice(std::string("--autoplay ") + c.arguments + " --data-dir " +
                  (m_dir.Path() / "data").string() + " --sound-log " + log.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<SoundLine> lines = ReadSoundLog(log);
    EXPECT_GE(lines.size(), 10u);
    std::set<std::string> clips;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        clips.insert(lines[i].clip);
        if (i > 0) {
            EXPECT_GE(lines[i].time, lines[i - 1].time) << "line " << i + 1;
        }
    }
    for (const std::string& clip : c.clips)
        EXPECT_TRUE(clips.count(clip)) << "no " << clip;
    // The siren starts with the drive (or the helicopter skip a mixed run takes), the zap with
    // the shot.
    for (const SoundLine& line : lines) {
        if (line.clip == "Siren") {
            EXPECT_TRUE(line.cause.rfind("AcceleratorDown ", 0) == 0 ||
                        line.cause.rfind("StartedSkipDrivingMinigame ", 0) == 0)
                << line.cause;
        }
        if (line.clip == "TaserZap") {
            EXPECT_EQ(line.cause.rfind("TaserFired ", 0), 0u) << line.cause;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SoundLogRunTest,
    ::testing::Values(
        LevelCase{"OneLevel", "1", {"Click", "Siren", "TaserZap", "Whoosh", "Success", "Coin"}},
        LevelCase{"AStageFailedFirst", "1 --mixed", {"Click", "Siren", "Fail", "Success"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundLogFileTest, ALogThatCannotBeWrittenEndsTheRunBeforeItStarts) {
    TestSupport::TempDir dir{"police-sound-log-missing"};
    const fs::path log = dir.Path() / "no-such-folder" / "sound.log";
    const ProcessResult r =
        RunPolice("--frames 5 --backend off --data-dir " + (dir.Path() / "data").string() +
                  " --sound-log " + log.string());
    EXPECT_EQ(r.exitCode, App::EXIT_NOT_FOUND) << r.output;
    EXPECT_NE(r.output.find("cannot write the sound log"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.Path() / "data")) << "nothing was started";
}

// The object a press at that point goes to (the event system's rule: the
// nearest with a down handler, else with a click handler), when it is a
// button that acts.
Engine::GameObject* ButtonPressedAt(const Engine::Vector2& at) {
    Engine::UI::Graphic* hit = Engine::UI::EventSystem::Raycast(at);
    if (!hit) return nullptr;
    auto nearest = [hit](auto wanted) -> Engine::GameObject* {
        for (Engine::Transform* t = &hit->transform(); t; t = t->parent()) {
            Engine::GameObject& g = t->gameObject();
            for (std::size_t i = 0; i < g.componentCount(); ++i) {
                Engine::Component* c = g.GetComponentAt(i);
                if (c && c->isActiveAndEnabled() && wanted(c)) return &g;
            }
        }
        return nullptr;
    };
    Engine::GameObject* taker = nearest([](Engine::Component* c) {
        return dynamic_cast<Engine::UI::IPointerDownHandler*>(c) != nullptr;
    });
    if (!taker)
        taker = nearest([](Engine::Component* c) {
            return dynamic_cast<Engine::UI::IPointerClickHandler*>(c) != nullptr;
        });
    auto* button = taker ? taker->GetComponent<Engine::UI::Button>() : nullptr;
    return button && button->IsInteractable() ? taker : nullptr;
}

struct RegionCase {
    const char* name;
    const char* country;  // consent is asked in the EU
};
void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundPressRunTest : public ::testing::TestWithParam<RegionCase> {
protected:
    void SetUp() override {
        ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        Engine::Input::RemoveFrameListener(this);
        GameplayEvents::Reset();
        ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-sound-presses"};
};

// Heard once: one sound of the press itself, or, for a button that closes its
// pop-up, the pop-up's close sound alone.
TEST_P(SoundPressRunTest, EveryButtonTheBotPressesInALevelIsHeardOnce) {
    // A finger on a button, from the frame it lands to the frame it leaves
    // (a button's own sound comes with the click, at the release).
    struct Press {
        std::string button;
        double down;
        double up;
        int finger;
        bool held;
    };
    std::vector<Press> presses;
    Engine::Input::AddFrameListener(this, [&presses] {
        const double now = Engine::Time::unscaledTimeAsDouble();
        for (const Engine::Touch& touch : Engine::Input::touches()) {
            if (touch.phase == Engine::TouchPhase::Began) {
                if (Engine::GameObject* button = ButtonPressedAt(touch.position))
                    presses.push_back(
                        {Engine::AudioSystem::ObjectPath(*button), now, now, touch.fingerId, true});
            } else if (touch.phase == Engine::TouchPhase::Ended ||
                       touch.phase == Engine::TouchPhase::Canceled) {
                for (Press& press : presses)
                    if (press.held && press.finger == touch.fingerId) {
                        press.up = now;
                        press.held = false;
                    }
            }
        }
    });
    App::RunOptions options;
    options.autoplay = 1;
    options.dataDir = (m_dir.Path() / "data").string();
    options.soundLog = (m_dir.Path() / "sound.log").string();
    options.deviceSettings = {std::string("country=") + GetParam().country};
    ASSERT_EQ(App::Run(options), 0);

    // PLAY, the accelerator, a choice, TASER, FIRE and collect at least.
    EXPECT_GE(presses.size(), 6u);
    const std::vector<SoundLine> lines = ReadSoundLog(options.soundLog);
    constexpr double LOGGED = 0.0006;  // the log's millisecond rounding
    auto during = [](const SoundLine& l, const Press& p) {
        return l.time > p.down - LOGGED && l.time < p.up + LOGGED;
    };
    for (const Press& press : presses) {
        const auto heard = std::count_if(lines.begin(), lines.end(), [&](const SoundLine& l) {
            if (!during(l, press)) return false;
            if (l.cause == "press " + press.button) return true;
            const std::string closed = l.cause.rfind("close ", 0) == 0 ? l.cause.substr(6) : "";
            return !closed.empty() && press.button.rfind(closed + "/", 0) == 0;
        });
        EXPECT_EQ(heard, 1) << press.button << " pressed at " << press.down << " s";
    }
    for (const SoundLine& line : lines) {
        if (line.cause.rfind("press ", 0) != 0) continue;
        const std::string button = line.cause.substr(6);
        EXPECT_TRUE(
            std::any_of(presses.begin(), presses.end(),
                        [&](const Press& p) { return p.button == button && during(line, p); }))
            << "a press sound at " << line.time << " s for what the bot did not press: " << button;
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, SoundPressRunTest,
                         ::testing::Values(RegionCase{"OutsideTheEU", "US"},
                                           RegionCase{"WithConsent", "DE"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
