/*
 * Drives the input layer frame by frame through a headless host and checks what game code would
 * see. Events come from a parsed InputScript added to the host as a source, or straight from
 * Input::QueueEvent; host.Step() then runs one frame, and the Input queries read the state of that
 * frame. The queries are static and share one state across tests, so the fixture resets it around
 * each test. Later tests cover the script format itself: skipped lines, writing back to text, late
 * delivery and pause notices.
 */
#include "platform/device/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::Input;
using Engine::InputEvent;
using Engine::InputScript;
using Engine::KeyCode;
using Engine::TouchPhase;
using Engine::Vector2;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        Input::Reset();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Log::Reset();
    }

    // "D" down this frame, "H" held, "U" up this frame, "-" none, per frame of the script.
    std::vector<std::string> ButtonFrames(const std::string& script, int button, int frames) {
        // Plays the script on the fixture's host and samples one button after each step. The frame
        // numbers in the script match the entries only on a fresh host, where the first Step is
        // frame 1 and fills out[0].
        InputScript s = InputScript::Parse(script);
        host.AddEventSource(s);
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            host.Step();
            std::string f;
            // The three queries are independent, and their letters are joined in the fixed order
            // D, H, U. A press and release within one frame gives "DU": both edges are seen, yet
            // the button is not held when the frame is read.
            if (Input::GetMouseButtonDown(button)) f += "D";
            if (Input::GetMouseButton(button)) f += "H";
            if (Input::GetMouseButtonUp(button)) f += "U";
            out.push_back(f.empty() ? "-" : f);
        }
        // The host works on this very object, not on a copy, so it has to be taken out before the
        // local script is destroyed on return.
        host.RemoveEventSource(s);
        return out;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // it exists.
    Engine::HeadlessHost host{0.1};
};

struct ButtonCase {
    const char* name;
    const char* script;
    int button;
    // One entry per frame from frame 1 on; its length also decides how many frames are run.
    std::vector<std::string> frames;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonTable : public InputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTable, FramesSeeEdgesAndHolds) {
    const ButtonCase& c = GetParam();
    EXPECT_EQ(ButtonFrames(c.script, c.button, static_cast<int>(c.frames.size())), c.frames);
}

// In MouseButtonAndFingerShareOnePress the mouse goes down at frame 1 and finger 0 at frame 2. The
// mouse-up at frame 3 leaves the button held because the finger is still down, so "U" comes at
// frame 4, and the second press gives no second "D". The case names become test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTable,
    ::testing::Values(
        ButtonCase{"TapOverThreeFrames",
                   "2 touch-down 0 540 960\n4 touch-up 0 540 960\n",
                   0,
                   {"-", "DH", "H", "U", "-"}},
        ButtonCase{"PressAndReleaseInOneFrame",
                   "2 touch-down 0 10 10\n2 touch-up 0 10 10\n",
                   0,
                   {"-", "DU", "-"}},
        ButtonCase{"SecondFingerIsButtonOne",
                   "1 touch-down 1 10 10\n2 touch-up 1 10 10\n",
                   1,
                   {"DH", "U", "-"}},
        ButtonCase{"OtherFingerLeavesButtonZeroAlone",
                   "1 touch-down 1 10 10\n2 touch-up 1 10 10\n",
                   0,
                   {"-", "-", "-"}},
        ButtonCase{"MouseButtonAndFingerShareOnePress",
                   "1 mouse-down 0 5 5\n2 touch-down 0 5 5\n3 mouse-up 0 5 5\n"
                   "4 touch-up 0 5 5\n",
                   0,
                   {"DH", "H", "H", "U", "-"}},
        ButtonCase{
            "RightMouseButton", "1 mouse-down 1 5 5\n3 mouse-up 1 5 5\n", 1, {"DH", "H", "U"}},
        ButtonCase{"ReleaseOfAFingerNotDownIsDropped", "1 touch-up 0 5 5\n", 0, {"-", "-"}},
        ButtonCase{
            "LinesInAnyFrameOrder", "3 touch-up 0 1 1\n1 touch-down 0 1 1\n", 0, {"DH", "H", "U"}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, TouchPhasesAndDeltasFollowTheFinger) {
    InputScript s = InputScript::Parse(
        "1 touch-down 0 100 200\n"
        "2 touch-move 0 130 240\n"
        "4 touch-up 0 150 250\n");
    host.AddEventSource(s);
    struct Seen {
        TouchPhase phase;
        Vector2 position, delta;
    };
    // Frame 1 has no delta, frame 2 moves by (130-100, 240-200) = (30, 40), frame 3 has no line
    // and is Stationary, frame 4 is Ended. A lifted finger still counts as a touch in the frame of
    // its release, so four touches are seen and frame 5 takes the other branch.
    std::vector<Seen> seen;
    for (int i = 0; i < 5; ++i) {
        host.Step();
        if (Input::touchCount() == 1) {
            const auto t = Input::GetTouch(0);
            seen.push_back({t.phase, t.position, t.deltaPosition});
        } else {
            EXPECT_EQ(Input::touchCount(), 0) << "frame " << i + 1;
        }
    }
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[0].delta, Vector2::zero());
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[1].delta, Vector2(30, 40));
    EXPECT_EQ(seen[2].phase, TouchPhase::Stationary);
    EXPECT_EQ(seen[3].phase, TouchPhase::Ended);
    EXPECT_EQ(seen[3].position, Vector2(150, 250));
    EXPECT_EQ(Input::mousePosition().x, 150.0f) << "finger 0 moves the mouse position";
}

TEST_F(InputTest, KeysHaveEdgesAndRepeatsAreNotNewPresses) {
    // There is no key-up between the two downs, so frame 2 must report the key as held but not as
    // newly pressed.
    InputScript s = InputScript::Parse("1 key-down Escape\n2 key-down escape\n3 key-up Escape\n");
    host.AddEventSource(s);
    host.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    host.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "a repeat is no new press";
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    host.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, ResetInputAxesSilencesTheFrameOnly) {
    InputScript s = InputScript::Parse("1 touch-down 0 1 1\n1 key-down Space\n");
    host.AddEventSource(s);
    host.Step();
    // Called after the step, so it blanks state the frame has already taken in. The finger and the
    // key are still down underneath, which is why the next step shows them held again without a
    // down edge.
    Input::ResetInputAxes();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    host.Step();
    EXPECT_TRUE(Input::GetMouseButton(0)) << "still held: held again from the next frame";
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "without a new press";
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

// Reads input in its update, as game code does.
class Reader final : public Engine::Component {
public:
    // Adds one entry per update, so an empty vector also tells that no update has run yet.
    void OnUpdate() override { downInUpdate.push_back(Input::GetMouseButtonDown(0)); }
    std::vector<bool> downInUpdate;
};

TEST_F(InputTest, FrameListenersRunAfterTheLatchAndBeforeUpdates) {
    std::vector<std::string> order;
    auto* reader = Engine::GameObject::Create("Reader")->AddComponent<Reader>();
    // The fixture pointer is the key by which the listener is removed below. The lambda refers to
    // locals of this test, so it must be removed before they go out of scope; the last step then
    // shows that order stays at two entries.
    Input::AddFrameListener(this, [&] {
        order.push_back(Input::GetMouseButtonDown(0) ? "listener:down" : "listener:-");
        order.push_back(reader->downInUpdate.empty() ? "updates:0" : "updates:1");
    });
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"listener:down", "updates:0"}));
    EXPECT_EQ(reader->downInUpdate, std::vector<bool>{true});
    Input::RemoveFrameListener(this);
    host.Step();
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(InputTest, EventsOutOfRangeAreDroppedWithALogLine) {
    // Stands before the first event is queued, so a line is caught whether it is logged at
    // queueing or at the step.
    Platform::LogCapture log;
    // MAX_TOUCHES is 10 here, as the expected message shows, so this is the first finger number
    // past the valid 0..9.
    Input::QueueEvent(InputEvent::TouchDown(Input::MAX_TOUCHES, {1, 1}));
    Input::QueueEvent(InputEvent::MouseDown(-1, {1, 1}));
    Input::QueueEvent(InputEvent::TouchDown(0, {std::numeric_limits<float>::quiet_NaN(), 1}));
    host.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(log.Contains("finger 10 is outside 0..9"));
    EXPECT_TRUE(log.Contains("mouse button -1"));
    EXPECT_TRUE(log.Contains("not finite"));
}

TEST_F(InputTest, AnEngineResetForgetsHeldButtons) {
    Input::QueueEvent(InputEvent::TouchDown(0, {1, 1}));
    host.Step();
    ASSERT_TRUE(Input::GetMouseButton(0));
    // Unlike ResetInputAxes, this drops the hold itself: the button stays up after the next step
    // too.
    Engine::HeadlessHost::Reset();
    EXPECT_FALSE(Input::GetMouseButton(0));
    host.Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// ---- scripts

TEST_F(InputTest, ScriptSkipsUnreadableLinesAndSaysWhere) {
    Platform::LogCapture log;
    const InputScript s = InputScript::Parse(
        "# a comment\n"
        "\n"
        "1 touch-down 0 10 20\n"
        "x touch-down 0 10 20\n"
        "0 touch-down 0 10 20\n"
        "2 wave 0 1 1\n"
        "2 touch-down 12 1 1\n"
        "2 touch-down 0 1\n"
        "2 mouse-move 1 abc\n"
        "2 key-down Banana\n"
        "3 key-up Return\r\n",
        "play.txt");
    EXPECT_EQ(s.skippedLines(), 7);
    ASSERT_EQ(s.lines().size(), 2u);
    EXPECT_EQ(s.lines()[0].lineNumber, 3);
    EXPECT_EQ(s.lines()[1].event, InputEvent::KeyUp(KeyCode::Return));
    for (const char* where :
         {"play.txt:4:", "play.txt:5:",
          "play.txt:6: line skipped: unknown "
          "event 'wave'",
          "play.txt:7: line skipped: FINGER must be 0..9", "play.txt:8:", "play.txt:9:",
          "play.txt:10: line skipped: unknown "
          "key 'Banana'"}) {
        EXPECT_TRUE(log.Contains(where)) << where;
    }
}

TEST_F(InputTest, ScriptTextReadsBackTheSame) {
    const InputScript s = InputScript::Parse(
        "1 touch-down 3 10.5 20\n1 mouse-down 2 7 8\n2 mouse-move 9 9\n2 key-down F5\n"
        "5 touch-up 3 11 21\n");
    // Compares the parsed events, not the text, so ToText may format a number differently as long
    // as it reads back to the same value.
    const InputScript again = InputScript::Parse(s.ToText());
    ASSERT_EQ(again.lines().size(), s.lines().size());
    for (std::size_t i = 0; i < s.lines().size(); ++i) {
        EXPECT_EQ(again.lines()[i].frame, s.lines()[i].frame);
        EXPECT_EQ(again.lines()[i].event, s.lines()[i].event);
    }
    EXPECT_EQ(s.lastFrame(), 5);
}

TEST_F(InputTest, AScriptAddedLateDeliversItsPastLinesAtOnce) {
    host.RunFrames(5);
    InputScript s = InputScript::Parse("2 touch-down 0 1 1\n9 touch-up 0 1 1\n");
    host.AddEventSource(s);
    // Five frames have run, so this step is frame 6. The line for frame 2 is overdue and arrives
    // now as a fresh press; three more frames reach 9, where the last line makes the script
    // finished.
    host.Step();
    EXPECT_EQ(Engine::Time::frameCount(), 6);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(s.finished());
    host.RunFrames(3);
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "frame 9";
    EXPECT_TRUE(s.finished());
}

TEST_F(InputTest, ScriptFileThatCannotBeReadIsLogged) {
    Platform::LogCapture log;
    EXPECT_FALSE(InputScript::Load("/nonexistent/play.txt"));
    EXPECT_TRUE(log.Contains("cannot be read"));
}

// Pause and resume lines go to the host's notices at their frame, in order, around the
// events of that frame; with no host taking them they are only skipped.
TEST_F(InputTest, ScriptPauseAndResumeLinesReachTheHost) {
    // The word after the last pause makes that line unreadable, which leaves three lines and one
    // skipped.
    InputScript s = InputScript::Parse("2 pause\n2 key-down Space\n3 resume\n4 pause now\n");
    EXPECT_EQ(s.skippedLines(), 1);
    ASSERT_EQ(s.lines().size(), 3u);
    EXPECT_EQ(s.ToText(), "2 pause\n2 key-down Space\n3 resume\n");
    std::vector<bool> notices;
    InputScript::SetNoticeHandler([&](bool paused) { notices.push_back(paused); });
    s.Pump(2);
    EXPECT_EQ(notices, (std::vector<bool>{true}));
    s.Pump(3);
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
    // The handler is static and refers to the local vector, so it is cleared before that vector
    // goes. It also sets up the case below, where a pause line with nobody listening is still used
    // up.
    InputScript::SetNoticeHandler(nullptr);
    InputScript again = InputScript::Parse("1 pause\n");
    again.Pump(1);
    EXPECT_TRUE(again.finished());
}

}  // namespace
