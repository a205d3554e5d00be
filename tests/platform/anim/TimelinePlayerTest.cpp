/*
 * Drives a TimelinePlayer through simulated frames in a small scene and checks what it leaves
 * behind on the objects it is bound to: a panel's active flag, an animator's state, a camera's
 * pose and the list of calls a probe heard. A shared fixture builds the scene, and table cases
 * replay a list of actions on it and compare the end result. Further tests cover bindings,
 * starting from a template, animation events and the log lines for bad timeline documents. The
 * last group reads the clip field on its own and needs no scene. Tests that play m_player set its
 * timeline path first, since that call loads the file.
 */
#include "AnimTestSupport.h"

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Timeline.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Methods.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using Engine::Animator;
using Engine::TimelineAsset;
using Engine::TimelinePlayer;
using ::testing::ElementsAreArray;

namespace {

using AnimTest::CallProbe;
using AnimTest::Heard;

// The suspect's animator: a rest state of its own, and the two the timeline plays.
const nlohmann::json SUSPECT = {{"layers",
                                 {{{"states",
                                    {{{"name", "Rest"}, {"length", 1.0}, {"loop", true}},
                                     {{"name", "Walk"}, {"length", 1.0}, {"loop", true}},
                                     {{"name", "Idle"}, {"length", 2.0}, {"loop", true}}}}}}}};

// A scene as the police story has it: a director, a panel under the UI, an
// animated character, a camera and an object that hears the signals.
class TimelinePlayerTest : public AnimTest::AnimFixture {
protected:
    // Builds the scene before a test chooses a timeline, so that targets can already be found when
    // the path is set. The panel starts inactive, so a case that expects it active proves that the
    // timeline switched it on. The suspect starts in Rest, a state that is not among those the
    // timeline plays, so a case still in Rest shows that no clip was written. The player sits on
    // an object of its own, so hiding that object leaves the suspect and the camera running.
    void SetUp() override {
        AnimFixture::SetUp();
        auto* ui = Engine::GameObject::Create("UI");
        m_panel = Engine::GameObject::Create("Panel", ui);
        m_panel->SetActive(false);
        auto* suspect = Engine::GameObject::Create("Suspect");
        m_animator = suspect->AddComponent<Animator>();
        m_animator->SetController(Engine::AnimatorController::FromJson(SUSPECT, "suspect"));
        m_camera = Engine::GameObject::Create("Camera");
        Engine::GameObject::Create("Probe")->AddComponent<CallProbe>();
        m_player = Engine::GameObject::Create("Director")->AddComponent<TimelinePlayer>();
    }
    // These four are borrowed pointers into the scene; the fixture never deletes them.
    Engine::GameObject* m_panel = nullptr;
    Engine::GameObject* m_camera = nullptr;
    Animator* m_animator = nullptr;
    TimelinePlayer* m_player = nullptr;
};

// ---- playing, under frames of 0.1 s

enum class Op { Play, Pause, Resume, Stop, Evaluate, SetTime, Frames, TimeScale, Disable, Hide };

// One step of a case's script. Steps run in list order with no frame between them unless a Frames
// step asks for it, so {Play} alone shows what Play does at once.
struct Action {
    Op op;
    // Seconds for SetTime, a count for Frames (cut to an int), a factor for TimeScale; the other
    // operations ignore it.
    double value = 0.0;
};

// A script and the whole state expected after its last step. Nothing is compared in between, so a
// passing effect, such as the panel going on and off again, shows up only if the script stops
// inside it.
struct PlayCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    const char* file;
    std::vector<Action> actions;
    // The player's own clock, not the time run: 25 frames are 2.5 s, yet the clock of a 2 s
    // timeline stops at 2.0.
    double time;
    // Playing does not mean that the clock moves. A holding player stays Playing at the end, and
    // so does one that is disabled or hidden, with its clock standing still.
    TimelinePlayer::PlayState state;
    bool panelActive;
    const char* animState;  // the suspect's current state
    // Counted in passes of the state and not wrapped, so 1.2 is one full pass and a fifth of the
    // next. While a clip is held this is clip seconds over clip length: 0.6 / 0.5 = 1.2. Once let
    // go, the animator adds frame time over the state's own length, which is 1 s for Walk and
    // Rest.
    float normalizedTime;
    // True while a playing or paused timeline has a clip at its current time. It turns false in
    // the gap between clips, after Stop, and when the player is switched off; Evaluate on a
    // stopped player sets the pose without holding it.
    bool held;  // by the timeline
    // Also fixes the expected turn: the test wants ten degrees about y for each unit of z.
    float cameraZ;
    // The exact calls in order, so a signal fired twice, left out or fired early fails the case.
    std::vector<std::string> heard;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of its raw bytes. It must stay in the namespace of PlayCase to be found.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter through WithParamInterface, because the fixture already brings in
// testing::Test and TestWithParam would bring in a second one.
class TimelinePlayTest : public TimelinePlayerTest,
                         public ::testing::WithParamInterface<PlayCase> {};

// Replays the script and then compares every output of the timeline at once: clock, play state,
// panel, animator, camera and signals. A case that only concerns pausing therefore also proves
// that the other tracks froze with it.
TEST_P(TimelinePlayTest, WritesTheFrameAndFiresEachSignalOnce) {
    const PlayCase& c = GetParam();
    // Asserted rather than expected, as a missing file would make all the checks below fail for
    // the wrong reason.
    ASSERT_TRUE(m_player->SetTimelinePath(c.file));
    for (const Action& a : c.actions) {
        switch (a.op) {
            case Op::Play:
                m_player->Play();
                break;
            case Op::Pause:
                m_player->Pause();
                break;
            case Op::Resume:
                m_player->Resume();
                break;
            case Op::Stop:
                m_player->Stop();
                break;
            case Op::Evaluate:
                m_player->Evaluate();
                break;
            case Op::SetTime:
                m_player->SetTime(a.value);
                break;
            case Op::Frames:
                // Each frame is 0.1 s before scaling; with a time scale of 0.5, six frames move
                // the clock by 0.3 s.
                host.RunFrames(static_cast<int>(a.value));
                break;
            case Op::TimeScale:
                Engine::Time::SetTimeScale(static_cast<float>(a.value));
                break;
            case Op::Disable:
                // Switches off the component alone. A later Play still sets the state to Playing,
                // but writes no frame and fires no signal, not even the one at time 0.
                m_player->SetEnabled(false);
                break;
            case Op::Hide:
                // Switches off the whole director object. The suspect is a separate object, so its
                // animator is let go and runs on: 0.6 passes at the time of hiding, plus five
                // frames of 0.1 s, give 1.1.
                m_player->gameObject().SetActive(false);
                break;
        }
    }
    // The clock is a sum of frame steps, and 0.1 has no exact binary form, so it is compared with
    // a tolerance.
    EXPECT_NEAR(m_player->time(), c.time, 1e-5);
    EXPECT_EQ(m_player->state(), c.state);
    EXPECT_EQ(m_panel->activeSelf(), c.panelActive);
    const auto info = m_animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(c.animState));
    // Checked together with the state's name, since the same number could come from another state.
    EXPECT_NEAR(info.normalizedTime, c.normalizedTime, 1e-4);
    EXPECT_EQ(m_animator->IsHeld(0), c.held);
    EXPECT_NEAR(m_camera->transform().localPosition().z, c.cameraZ, 1e-4);
    // Position and turn come from the same track, so at z = 1.2 the camera must have turned 12
    // degrees. The tolerance is ten times wider because the value is ten times larger.
    EXPECT_NEAR(m_camera->transform().localEulerAngles().y, c.cameraZ * 10.0f, 1e-3);
    EXPECT_THAT(Heard(), ElementsAreArray(c.heard));
}

using S = TimelinePlayer::PlayState;
// As the cases show, this timeline lasts 2 s and holds at its end. Walk is played from 0 with a
// 0.5 s clip and is let go at 1.0. The camera moves 2 units per second up to z = 2 at 1.0 and then
// stays. Idle is at 0.05 of its 2 s length at 1.2, which is 0.1 s in, so its clip starts at 1.1;
// at the end it is 0.9 s in, or 0.45.
constexpr const char* STORY = "Timelines/Story";

// Where a case ends on an edge, the edge is the point. After 10 frames the clock is at 1.0 and the
// clip is already let go, so a clip's end does not belong to it; the panel's last interval reaches
// the timeline's end and stays on there. Play both rewinds and writes time 0, so a second Play is
// heard as another "start". Stop rewinds the clock but writes nothing: the panel and camera keep
// their pose from 0.6 s, and Walk goes on from 1.2 to 1.5 in three frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelinePlayTest,
    ::testing::Values(PlayCase{.name = "play_writes_time_0_and_its_signal",
                               .file = STORY,
                               .actions = {{Op::Play}},
                               .time = 0.0,
                               .state = S::Playing,
                               .panelActive = false,
                               .animState = "Walk",
                               .normalizedTime = 0.0f,
                               .held = true,
                               .cameraZ = 0.0f,
                               .heard = {"start"}},
                      PlayCase{"inside_the_first_interval_and_the_clip",
                               STORY,
                               {{Op::Play}, {Op::Frames, 6}},
                               0.6,
                               S::Playing,
                               true,
                               "Walk",
                               1.2f,  // 0.6 s of a 0.5 s clip, the animator adding nothing
                               true,
                               1.2f,
                               {"start", "half"}},
                      PlayCase{"the_message_signal_at_its_time",
                               STORY,
                               {{Op::Play}, {Op::Frames, 10}},
                               1.0,
                               S::Playing,
                               false,
                               "Walk",
                               1.9f,  // the clip ended at 1.0: let go at 1.8, then 0.1 s by itself
                               false,
                               2.0f,
                               {"start", "half", "ping"}},
                      PlayCase{.name = "second_clip_takes_the_state_own_length",
                               .file = STORY,
                               .actions = {{Op::Play}, {Op::Frames, 12}},
                               .time = 1.2,
                               .state = S::Playing,
                               .panelActive = false,
                               .animState = "Idle",
                               .normalizedTime = 0.05f,
                               .held = true,
                               .cameraZ = 2.0f,
                               .heard = {"start", "half", "ping"}},
                      PlayCase{.name = "hold_keeps_the_last_frame_playing",
                               .file = STORY,
                               .actions = {{Op::Play}, {Op::Frames, 25}},
                               .time = 2.0,
                               .state = S::Playing,
                               .panelActive = true,
                               .animState =  // the interval reaching the end holds
                               "Idle",
                               .normalizedTime = 0.45f,
                               .held = true,
                               .cameraZ = 2.0f,
                               .heard = {"start", "half", "ping", "end"}},
                      PlayCase{
                          .name = "pause_freezes_time_and_animator",
                          .file = STORY,
                          .actions = {{Op::Play}, {Op::Frames, 3}, {Op::Pause}, {Op::Frames, 5}},
                          .time = 0.3,
                          .state = S::Paused,
                          .panelActive = false,
                          .animState = "Walk",
                          .normalizedTime = 0.6f,
                          .held = true,
                          .cameraZ = 0.6f,
                          .heard = {"start"}},
                      PlayCase{.name = "resume_goes_on_from_the_pause",
                               .file = STORY,
                               .actions = {{Op::Play},
                                           {Op::Frames, 3},
                                           {Op::Pause},
                                           {Op::Frames, 5},
                                           {Op::Resume},
                                           {Op::Frames, 3}},
                               .time = 0.6,
                               .state = S::Playing,
                               .panelActive = true,
                               .animState = "Walk",
                               .normalizedTime = 1.2f,
                               .held = true,
                               .cameraZ = 1.2f,
                               .heard = {"start", "half"}},
                      PlayCase{.name = "resume_when_not_paused_does_nothing",
                               .file = STORY,
                               .actions = {{Op::Resume}, {Op::Frames, 3}},
                               .time = 0.0,
                               .state = S::Stopped,
                               .panelActive = false,
                               .animState = "Rest",
                               .normalizedTime = 0.3f,
                               .held = false,
                               .cameraZ = 0.0f,
                               .heard = {}},
                      PlayCase{.name = "evaluate_writes_without_signals",
                               .file = STORY,
                               .actions = {{Op::SetTime, 0.7}, {Op::Evaluate}},
                               .time = 0.7,
                               .state = S::Stopped,
                               .panelActive = true,
                               .animState = "Walk",
                               .normalizedTime = 1.4f,
                               .held = false,
                               .cameraZ =  // a stopped player only poses
                               1.4f,
                               .heard = {}},
                      PlayCase{.name = "set_time_is_clamped",
                               .file = STORY,
                               .actions = {{Op::SetTime, 9.0}, {Op::Evaluate}},
                               .time = 2.0,
                               .state = S::Stopped,
                               .panelActive = true,
                               .animState = "Idle",
                               .normalizedTime = 0.45f,
                               .held = false,
                               .cameraZ = 2.0f,
                               .heard = {}},
                      PlayCase{"stop_rewinds_and_lets_the_animator_go",
                               STORY,
                               {{Op::Play}, {Op::Frames, 6}, {Op::Stop}, {Op::Frames, 3}},
                               0.0,
                               S::Stopped,
                               true,  // nothing evaluated at the stop
                               "Walk",
                               1.5f,  // 0.6 of its own 1 s pass, 0.3 s by itself
                               false,
                               1.2f,
                               {"start", "half"}},
                      PlayCase{.name = "play_again_starts_over",
                               .file = STORY,
                               .actions = {{Op::Play}, {Op::Frames, 6}, {Op::Play}},
                               .time = 0.0,
                               .state = S::Playing,
                               .panelActive = false,
                               .animState = "Walk",
                               .normalizedTime = 0.0f,
                               .held = true,
                               .cameraZ = 0.0f,
                               .heard = {"start", "half", "start"}},
                      PlayCase{.name = "scaled_seconds",
                               .file = STORY,
                               .actions = {{Op::TimeScale, 0.5}, {Op::Play}, {Op::Frames, 6}},
                               .time = 0.3,
                               .state = S::Playing,
                               .panelActive = false,
                               .animState = "Walk",
                               .normalizedTime = 0.6f,
                               .held = true,
                               .cameraZ = 0.6f,
                               .heard = {"start"}},
                      PlayCase{.name = "reset_evaluates_time_0_and_stops",
                               .file = "Timelines/Reset",
                               .actions = {{Op::Play}, {Op::Frames, 5}, {Op::Frames, 6}},
                               .time = 0.0,
                               .state = S::Stopped,
                               .panelActive = false,
                               .animState = "Rest",
                               .normalizedTime = 1.1f,
                               .held = false,
                               .cameraZ = 0.0f,
                               .heard = {"end"}},
                      PlayCase{.name = "disabled_player_plays_nothing",
                               .file = STORY,
                               .actions = {{Op::Disable}, {Op::Play}, {Op::Frames, 6}},
                               .time = 0.0,
                               .state = S::Playing,
                               .panelActive = false,
                               .animState = "Rest",
                               .normalizedTime = 0.6f,
                               .held = false,
                               .cameraZ = 0.0f,
                               .heard = {}},
                      PlayCase{"switched_off_midway_stops_writing",
                               STORY,
                               {{Op::Play}, {Op::Frames, 3}, {Op::Hide}, {Op::Frames, 5}},
                               0.3,
                               S::Playing,
                               false,
                               "Walk",
                               1.1f,  // 0.6 when let go, then 0.5 s by itself
                               false,
                               0.6f,
                               {"start"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bindings

TEST_F(TimelinePlayerTest, UnresolvedTargetIsLoggedOnceAndItsTrackSkipped) {
    // Opened before the path is set, so a line logged while binding is caught as well as one
    // logged while playing.
    Platform::LogCapture log;
    ASSERT_TRUE(m_player->SetTimelinePath("Timelines/Unresolved"));
    m_player->Play();
    host.RunFrames(3);
    int lines = 0;
    // Counts only lines that name the missing target, so unrelated log output cannot upset the
    // result; the bool from the comparison adds 0 or 1.
    for (const auto& line : log.Lines())
        lines += line.message.find("Nowhere/Thing") != std::string::npos;
    // Play and three frames all had to pass over the missing target, so a lookup that logged on
    // every evaluation would give more than one line.
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(m_player->GetBinding(0), nullptr);
    // Binding indexes follow the tracks, and a track that fails to bind keeps its place: the panel
    // is still found at 1, not moved up to 0.
    EXPECT_EQ(m_player->GetBinding(1), m_panel);
    EXPECT_TRUE(m_panel->activeSelf());
}

// A signal at 0 that plays its own player restarts it once, instead of calling itself through
// Play without end (the stack ran out); the rest of the timeline plays as before.
TEST_F(TimelinePlayerTest, ASignalAtZeroThatPlaysItsOwnPlayerRestartsItOnce) {
    Platform::LogCapture log;
    ASSERT_TRUE(m_player->SetTimelinePath("Timelines/PlaysItself"));
    m_player->Play();
    // Heard before any frame has run, so both the first Play and the restart happened inside this
    // one call, and the probe's signal still came through just once.
    EXPECT_THAT(Heard(), ElementsAreArray({"start"}));
    EXPECT_TRUE(log.Contains("a signal at 0 played its player again"));
    EXPECT_EQ(m_player->state(), TimelinePlayer::PlayState::Playing);
    // Compared exactly, because no frame step has been added yet.
    EXPECT_EQ(m_player->time(), 0.0);
    // Shows that the restart left a normal running player: the clock moves on and "start" does not
    // come again.
    host.RunFrames(6);
    EXPECT_THAT(Heard(), ElementsAreArray({"start", "half"}));
    EXPECT_NEAR(m_player->time(), 0.6, 1e-5);
}

// Asks for the bindings without calling Play, so they must be available once the path is set. The
// expected indexes also pin the track order of the file: panel, animator, camera, signals.
TEST_F(TimelinePlayerTest, BindingsAreOpenToQueries) {
    ASSERT_TRUE(m_player->SetTimelinePath(STORY));
    EXPECT_EQ(m_player->GetBinding(0), m_panel);
    EXPECT_EQ(m_player->GetAnimatorBinding(1), m_animator);
    EXPECT_EQ(m_player->GetAnimatorBinding(0), nullptr);  // not an animation track
    EXPECT_EQ(m_player->GetBinding(2), m_camera);
    EXPECT_EQ(m_player->GetBinding(3), &m_player->gameObject());  // no target: its own
    // An index past the last track gives null instead of reading out of range.
    EXPECT_EQ(m_player->GetBinding(99), nullptr);
}

// The template's player must bind to the panel that SetUp made, and must not start inside
// Instantiate. Its first frame only starts it, so time 0 is shown for a whole frame, and the
// second frame is the first to add 0.1 s.
TEST_F(TimelinePlayerTest, FromATemplatePlaysOnAwakeFromTheNextFrame) {
    auto* g = Engine::Templates::Instantiate("Prefabs/AutoDirector");
    ASSERT_NE(g, nullptr);
    auto* p = g->GetComponent<TimelinePlayer>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetBinding(0), m_panel);
    // Instantiate returns before the start, which leaves the caller a chance to set the object up
    // before any signal fires.
    EXPECT_FALSE(p->isPlaying());
    host.RunFrames(1);  // played in its first frame, which shows time 0
    EXPECT_TRUE(p->isPlaying());
    EXPECT_DOUBLE_EQ(p->time(), 0.0);
    EXPECT_THAT(Heard(), ElementsAreArray({"start"}));
    host.RunFrames(1);
    EXPECT_NEAR(p->time(), 0.1, 1e-6);
    // What buttons and animation events call.
    EXPECT_TRUE(Engine::Methods::Call(*p, "Pause"));
    // Each call by name is followed by a check of the state, because a true result alone would not
    // show that the right method ran. Resume is the exception: only its result is checked.
    EXPECT_EQ(p->state(), TimelinePlayer::PlayState::Paused);
    EXPECT_TRUE(Engine::Methods::Call(*p, "Resume"));
    EXPECT_TRUE(Engine::Methods::Call(*p, "Stop"));
    EXPECT_EQ(p->state(), TimelinePlayer::PlayState::Stopped);
    EXPECT_TRUE(Engine::Methods::Call(*p, "Play"));
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(TimelinePlayerTest, AnimationEventsFireOnceAsTheTimelineMovesTheState) {
    // A copy, as SUSPECT is constant and shared by the other tests.
    nlohmann::json controller = SUSPECT;
    // Index 1 is Walk, the state of the first clip. The outer braces make a list holding one event
    // object.
    controller["layers"][0]["states"][1]["events"] = {
        {{"time", 0.3}, {"message", "Note"}, {"args", {"step"}}}};
    m_animator->SetController(Engine::AnimatorController::FromJson(controller, "suspect"));
    // The probe from SetUp is on another object; this one lets the suspect itself receive the
    // event's call.
    m_animator->gameObject().AddComponent<CallProbe>();
    ASSERT_TRUE(m_player->SetTimelinePath(STORY));
    m_player->Play();
    host.RunFrames(6);  // 0.6 s of a 0.5 s clip: 1.2 s into the 1 s state
    EXPECT_THAT(Heard(), ElementsAreArray({"start", "step", "half"}));
}

// ---- files

TEST_F(TimelinePlayerTest, ParseSortsAndDefaultsTheDuration) {
    // Checks the parsed data directly, without a player. First entries are compared to show the
    // order after parsing, such as the interval at 0.5 and the key at 0.
    const auto asset = TimelineAsset::Load("Timelines/Reset");
    ASSERT_NE(asset, nullptr);
    EXPECT_DOUBLE_EQ(asset->duration, 1.0);  // the last interval's end and signal
    EXPECT_EQ(asset->endMode, TimelineAsset::EndMode::Reset);

    const auto story = TimelineAsset::Load(STORY);
    ASSERT_NE(story, nullptr);
    // Asserted, because the lines below index the tracks and would read out of range if there were
    // fewer.
    ASSERT_EQ(story->tracks.size(), 4u);
    EXPECT_DOUBLE_EQ(story->tracks[0].intervals[0].start, 0.5);
    EXPECT_EQ(story->tracks[1].clips[0].animationClip.name, "Walk");
    // The clip's own length, which wins over the 1 s of the Walk state and gives the doubled pace
    // in the play cases.
    EXPECT_FLOAT_EQ(story->tracks[1].clips[0].animationClip.length, 0.5f);
    EXPECT_DOUBLE_EQ(story->tracks[2].keys[0].time, 0.0);
    EXPECT_EQ(story->tracks[3].signals[0].args, nlohmann::json::array({"start"}));
    // Compares the pointers, not the contents: a second Load of the same path must return the same
    // object.
    EXPECT_EQ(TimelineAsset::Load(STORY), story);  // read once
}

struct MalformedCase {
    const char* name;
    // Handed to Parse as a ready JSON value, so these cases concern the structure and not the JSON
    // syntax.
    nlohmann::json doc;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class TimelineMalformedTest : public TimelinePlayerTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

// One fault must give one line, not a chain of follow-up errors, and the line must carry the name
// passed to Parse so that the file at fault can be found.
TEST_P(TimelineMalformedTest, GivesNullWithOneLine) {
    Platform::LogCapture log;
    EXPECT_EQ(TimelineAsset::Parse(GetParam().doc, "bad"), nullptr);
    // Asserted, since the next line reads the first entry and there may be none.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].message.find("bad"), std::string::npos);
}

// Wraps one track in an otherwise valid document, so the track is the only thing to refuse. The
// list is made with json::array because braces around a single JSON value can be read as a copy of
// it instead of a list of one.
nlohmann::json OneTrack(nlohmann::json track) {
    return {{"tracks", nlohmann::json::array({std::move(track)})}};
}

// Brace depth matters here: a list of pairs that start with a text becomes an object, and one more
// pair of braces makes a list of such objects, as clips, keys and signals need. For tracks,
// json::array() is spelled out because bare braces would give null. The length 1e300 is a valid
// double but far beyond the largest float, about 3.4e38, so it must be refused before it is
// narrowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineMalformedTest,
    ::testing::Values(
        MalformedCase{"not_an_object", nlohmann::json::array()},
        MalformedCase{"no_tracks", {{"duration", 1}}},
        MalformedCase{"negative_duration", {{"duration", -1}, {"tracks", nlohmann::json::array()}}},
        MalformedCase{"unknown_end_mode",
                      {{"endMode", "loop"}, {"tracks", nlohmann::json::array()}}},
        MalformedCase{"unknown_track_type", OneTrack({{"type", "audio"}})},
        MalformedCase{"interval_ends_before_it_starts",
                      OneTrack({{"type", "activation"}, {"intervals", {{2, 1}}}})},
        MalformedCase{"interval_not_a_pair",
                      OneTrack({{"type", "activation"}, {"intervals", {{1}}}})},
        MalformedCase{"clip_without_state",
                      OneTrack({{"type", "animation"}, {"clips", {{{"duration", 1}}}}})},
        MalformedCase{"clip_without_duration",
                      OneTrack({{"type", "animation"}, {"clips", {{{"state", "Walk"}}}}})},
        MalformedCase{
            "clip_length_out_of_range",
            OneTrack({{"type", "animation"},
                      {"clips", {{{"state", "W"}, {"duration", 1}, {"length", 1e300}}}}})},
        MalformedCase{
            "key_position_of_two",
            OneTrack({{"type", "transform"}, {"keys", {{{"time", 0}, {"position", {1, 2}}}}}})},
        MalformedCase{"signal_without_method",
                      OneTrack({{"type", "signal"}, {"signals", {{{"time", 1}}}}})},
        MalformedCase{"signal_args_not_a_list",
                      OneTrack({{"type", "signal"},
                                {"signals", {{{"time", 1}, {"method", "M"}, {"args", 3}}}}})},
        MalformedCase{"target_not_a_text",
                      OneTrack({{"type", "activation"}, {"target", 3}, {"intervals", {}}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a failed load from the caller's side: the setter returns false, the player is left with
// no timeline, and a later Play must be harmless.
TEST_F(TimelinePlayerTest, FilesThatCannotBeReadGiveNoTimeline) {
    for (const char* path : {"Timelines/Missing", "Timelines/Broken"}) {
        SCOPED_TRACE(path);
        // A new capture in each round, so the count for the second path does not include the first
        // one's lines.
        Platform::LogCapture log;
        EXPECT_FALSE(m_player->SetTimelinePath(path));
        EXPECT_EQ(m_player->timeline(), nullptr);
        // Counted before Play, which logs a line of its own.
        EXPECT_EQ(log.Lines().size(), 1u);
        m_player->Play();  // logged, nothing plays
        host.RunFrames(2);
        EXPECT_FALSE(m_player->isPlaying());
    }
}

// ---- the clip field of scene files

struct ClipFieldCase {
    const char* name;
    nlohmann::json in;
    // Whether Read accepts the input; it also decides the expected log, no line for true and one
    // for false.
    bool ok;
    const char* clip;  // what the field holds after
    float length;
};

void PrintTo(const ClipFieldCase& c, std::ostream* os) {
    *os << c.name;
}

// Uses plain TestWithParam, as reading a field needs neither the scene nor a running host.
class AnimationClipFieldTest : public ::testing::TestWithParam<ClipFieldCase> {};

TEST_P(AnimationClipFieldTest, ReadsANameOrANameWithALength) {
    const ClipFieldCase& c = GetParam();
    Engine::FieldContext ctx("test");
    Platform::LogCapture log;
    // Starts from recognisable values, so a refused input can be seen to leave the field as it
    // was, and an accepted one to replace both parts.
    Engine::AnimationClip clip{"Before", 2.0f};
    EXPECT_EQ(Engine::FieldCodec<Engine::AnimationClip>::Read(c.in, clip, ctx), c.ok);
    EXPECT_EQ(clip.name, c.clip);
    // A bare name resets the length to 0 instead of keeping the earlier 2.0, so no length is
    // carried over from the old clip.
    EXPECT_FLOAT_EQ(clip.length, c.length);
    EXPECT_EQ(log.Lines().size(), c.ok ? 0u : 1u);
}

// A refusal covers the whole field: with the name "C" and a length of -1, the valid name is not
// stored either, and the clip stays "Before" with 2.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClipFieldTest,
    ::testing::Values(
        ClipFieldCase{"a_name", "Cop-Shoot", true, "Cop-Shoot", 0.0f},
        ClipFieldCase{
            "name_and_length", {{"name", "Cop-Shoot"}, {"length", 0.8}}, true, "Cop-Shoot", 0.8f},
        ClipFieldCase{"empty_is_no_clip", "", true, "", 0.0f},
        ClipFieldCase{"a_number_is_refused", 3, false, "Before", 2.0f},
        ClipFieldCase{
            "negative_length_is_refused", {{"name", "C"}, {"length", -1}}, false, "Before", 2.0f},
        ClipFieldCase{"name_not_a_text", {{"name", 1}}, false, "Before", 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
