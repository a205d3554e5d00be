/*
 * Checks PatternMovement, which drives one property of an object over time, and Pattern, which
 * plays the movements of its object one after another. Most movements run x from 0 to 1 on a
 * straight curve, so the position read after a frame is the pass ratio itself. A finished movement
 * calls back with the time it overshot, and the fixture collects those values in leftovers. The
 * Pattern tests give the movements targets of their own and work out the order of play from which
 * target moved and where it stopped. Most frame times are multiples of 0.25 s, which floats hold
 * exactly, so many results can be compared without tolerance.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/Pattern.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using GameplayTest::Build;
using GameplayTest::SetFields;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ZBGameplay::Pattern;
using ZBGameplay::PatternMovement;
using ZBGameplay::Spline;

namespace {

// A straight progress curve: the value written is the pass ratio itself.
const char* LINEAR_CURVE = R"({"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]})";

// The extra text is put in just before the closing brace, so it has to begin with a comma. Start
// and end differ by 1 in x alone, which makes x equal to the ratio.
std::string PositionMovement(float duration, const std::string& extra = "") {
    return std::string(R"({"m_type": 3, "m_initial": [0, 0, 0], "m_end": [1, 0, 0], "m_curve": )") +
           LINEAR_CURVE + ", \"m_duration\": " + std::to_string(duration) + extra + "}";
}

class PatternMovementTest : public GameplayTest::GameplayFixture {
protected:
    // x of the moved object after each of n frames of dt.
    std::vector<float> Run(const Engine::Transform& moved, int n, double dt) {
        std::vector<float> xs;
        for (int i = 0; i < n; ++i) {
            frames.Step(dt);
            xs.push_back(moved.localPosition().x);
        }
        return xs;
    }
    // Overshoot times in seconds, one per callback, so the size also tells how many callbacks
    // came.
    std::vector<float> leftovers;
    // The callback captures the fixture, so it must not be called after the fixture is gone.
    PatternMovement::FinishedCallback Record() {
        return [this](float leftover) { leftovers.push_back(leftover); };
    }
};

// One setting of start phase, repeats and ping-pong, with the outcome expected at a quarter pass
// per frame. The ratios list needs as many entries as there are frames.
struct PassCase {
    const char* name;
    float initialTime;
    int loops;
    bool pingpong;
    int frames;
    std::vector<float> ratios;       // after each frame
    std::vector<int> callbackAfter;  // frames after which the callback came
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class PatternMovementPasses : public PatternMovementTest,
                              public ::testing::WithParamInterface<PassCase> {};

TEST_P(PatternMovementPasses, RatiosAndTheCallbackAtAQuarterPassPerFrame) {
    const PassCase& c = GetParam();
    PatternMovement& movement = Build<PatternMovement>(
        "Mover",
        PositionMovement(1.0f, ", \"m_initialTime\": " + std::to_string(c.initialTime) +
                                   ", \"m_loops\": " + std::to_string(c.loops) +
                                   ", \"m_pingpong\": " + (c.pingpong ? "true" : "false")));
    // Play comes before the first step, so frame 1 already counts as a quarter of the pass.
    movement.Play(Record());
    std::vector<int> callbackAfter;
    std::vector<float> ratios;
    for (int i = 1; i <= c.frames; ++i) {
        const std::size_t before = leftovers.size();
        frames.Step(0.25);
        ratios.push_back(movement.transform().localPosition().x);
        // A growth in leftovers marks the frame in which the callback came; several calls within
        // one frame would be noted once.
        if (leftovers.size() > before) callbackAfter.push_back(i);
    }
    // The two lists are indexed side by side below, so a case with the wrong number of ratios
    // stops here.
    ASSERT_EQ(ratios.size(), c.ratios.size());
    for (std::size_t i = 0; i < ratios.size(); ++i)
        EXPECT_NEAR(ratios[i], c.ratios[i], 1e-5f) << "frame " << i + 1;
    EXPECT_EQ(callbackAfter, c.callbackAfter);
    // Four quarters end a pass exactly, so nothing may be left over.
    for (float leftover : leftovers)
        EXPECT_NEAR(leftover, 0.0f, 1e-5f);
}

// Two repeats mean three passes, 12 frames, before the callback; the case without ping-pong stops
// after 8 frames and so expects none yet. At a pass boundary the value is the end that was
// reached: frame 4 shows 1, not the 0 of the next pass. With a start phase of 0.25 the ratio
// reaches 1 at frame 3 and wraps to 0.25 at frame 4.
INSTANTIATE_TEST_SUITE_P(
    Passes, PatternMovementPasses,
    ::testing::Values(PassCase{"one pass", 0, 0, false, 6, {0.25f, 0.5f, 0.75f, 1, 1, 1}, {4}},
                      PassCase{"a start phase wraps round and ends where it began",
                               0.25f,
                               0,
                               false,
                               5,
                               {0.5f, 0.75f, 1, 0.25f, 0.25f},
                               {4}},
                      PassCase{
                          "two repeats with ping-pong: there, back, there",
                          0,
                          2,
                          true,
                          12,
                          {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1},
                          {12}},
                      PassCase{"two repeats without ping-pong",
                               0,
                               2,
                               false,
                               8,
                               {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1},
                               {}},
                      PassCase{"negative repeats never call back",
                               0,
                               -1,
                               true,
                               16,
                               {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1,
                                0.75f, 0.5f, 0.25f, 0},
                               {}}),
    [](const ::testing::TestParamInfo<PassCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PatternMovementTest, PlayBackwardsRunsFromTheEndAndStopResetsWithoutCallback) {
    PatternMovement& movement = Build<PatternMovement>("Mover", PositionMovement(1.0f));
    movement.PlayBackwards(Record());
    EXPECT_THAT(Run(movement.transform(), 2, 0.25), ElementsAre(0.75f, 0.5f));
    movement.Stop();
    EXPECT_EQ(movement.transform().localPosition(), Vector3(0, 0, 0)) << "back to the start";
    // Six frames are 1.5 s, longer than the pass, so a movement that was still running would have
    // moved and called back by now.
    EXPECT_THAT(Run(movement.transform(), 6, 0.25), ElementsAre(0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(leftovers.empty());

    movement.Play(Record());
    Run(movement.transform(), 2, 0.25);
    // Pausing holds x at 0.5 through two more frames, and Stop(false) then ends the movement
    // without writing the start value.
    movement.Pause();
    EXPECT_THAT(Run(movement.transform(), 2, 0.25), ElementsAre(0.5f, 0.5f));
    movement.Stop(false);
    EXPECT_FLOAT_EQ(movement.transform().localPosition().x, 0.5f) << "left where it was";
    EXPECT_TRUE(leftovers.empty());
}

TEST_F(PatternMovementTest, ItStartsByItselfWithItsOffsetAndCallsBackTheOvershoot) {
    // Nothing calls Play here. The offset puts the movement 0.5 s in, so frames of 0.2 s give 0.7
    // and 0.9; these are not exact in binary, hence the tolerance.
    PatternMovement& movement = Build<PatternMovement>(
        "Mover", PositionMovement(1.0f, R"(, "m_playAtStart": true, "m_timeOffset": 0.5)"));
    EXPECT_THAT(Run(movement.transform(), 2, 0.2),
                ElementsAre(::testing::FloatNear(0.7f, 1e-6f), ::testing::FloatNear(0.9f, 1e-6f)));
}

TEST_F(PatternMovementTest, RotationAndScaleMovementsWriteTheirProperty) {
    PatternMovement& turn = Build<PatternMovement>(
        "Turn",
        std::string(R"({"m_type": 1, "m_initial": [0, 0, 0], "m_end": [0, 90, 0], "m_curve": )") +
            LINEAR_CURVE + R"(, "m_duration": 0.5})");
    PatternMovement& grow = Build<PatternMovement>(
        "Grow",
        std::string(R"({"m_type": 2, "m_initial": [1, 1, 1], "m_end": [3, 3, 3], "m_curve": )") +
            LINEAR_CURVE + R"(, "m_duration": 0.5})");
    // An empty callback is accepted for a movement whose end nobody waits for.
    turn.Play({});
    grow.Play({});
    frames.Step(0.25);
    // One frame of 0.25 s is half of the 0.5 s pass: 45 of 90 degrees, and a scale halfway between
    // 1 and 3.
    EXPECT_EQ(turn.transform().localRotation(), Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(grow.transform().localScale(), Vector3(2, 2, 2));
    turn.Stop();
    EXPECT_EQ(turn.transform().localRotation(), Quaternion::identity());
}

TEST_F(PatternMovementTest, APositionUnderAScaledParentIsWrittenInItsUnits) {
    GameObject* parent = GameObject::Create("Parent");
    // The zero in y is the edge case: dividing by it would give no usable position, so that
    // component has to stay as written.
    parent->transform().SetLocalScale(Vector3(2, 0, 4));
    PatternMovement& movement = Build<PatternMovement>(
        "Mover",
        std::string(R"({"m_type": 3, "m_initial": [2, 2, 2], "m_end": [4, 6, 8], "m_curve": )") +
            LINEAR_CURVE + R"(, "m_duration": 0.25})",
        {}, parent);
    movement.Play({});
    frames.Step(0.25);
    // The frame covers the whole pass, so the end (4, 6, 8) is written as 4 / 2, 6 and 8 / 4.
    EXPECT_EQ(movement.transform().localPosition(), Vector3(2, 6, 2))
        << "halved, quartered, and a zero scale left alone";
    // The reset takes another path: it writes m_initial as it stands, without dividing by the
    // parent's scale.
    movement.Stop(true);
    EXPECT_EQ(movement.transform().localPosition(), Vector3(2, 2, 2)) << "m_initial unscaled";
}

TEST_F(PatternMovementTest, WithoutItsCurveOrSplineItOnlyWaits) {
    Platform::LogCapture log;
    PatternMovement& noCurve =
        Build<PatternMovement>("NoCurve", R"({"m_type": 3, "m_end": [5, 5, 5], "m_duration": 1})");
    PatternMovement& noSpline =
        Build<PatternMovement>("NoSpline", std::string(R"({"m_type": 4, "m_curve": )") +
                                               LINEAR_CURVE + R"(, "m_duration": 1})");
    noCurve.Play(Record());
    noSpline.Play(Record());
    // Run is used to pass 1 s, a full duration; the x values it returns are not needed. The steps
    // drive both movements.
    Run(noCurve.transform(), 4, 0.25);
    EXPECT_EQ(noCurve.transform().localPosition(), Vector3::zero());
    EXPECT_EQ(noSpline.transform().localPosition(), Vector3::zero());
    // Both movements call back at the end of their duration, so something waiting for a movement
    // that cannot write is not held up.
    EXPECT_EQ(leftovers.size(), 2u) << "the time still passes";
    // Stop resets by default, which has to work without a spline to read the start from.
    noSpline.Stop();
    EXPECT_TRUE(log.Contains("has no curve"));
    EXPECT_TRUE(log.Contains("has no spline"));
}

TEST_F(PatternMovementTest, ZeroDurationEndsEachPassAtOnceWithoutWriting) {
    PatternMovement& movement = Build<PatternMovement>("Mover", PositionMovement(0.0f));
    // This position is neither the start nor the end of the movement, so a write of either would
    // show.
    movement.transform().SetLocalPosition(Vector3(7, 7, 7));
    movement.Play(Record());
    frames.Step(0.25);
    EXPECT_EQ(movement.transform().localPosition(), Vector3(7, 7, 7));
    // The callback comes once and reports 0, although the frame itself lasted 0.25 s.
    EXPECT_THAT(leftovers, ElementsAre(0.0f));
}

TEST_F(PatternMovementTest, AlongASplineItStandsOnTheCurveAndFacesAlongItInTheWorld) {
    // The spline at (10, 0, 0) turned 90°, the moved object its child, so the
    // spline's local points are the object's local positions.
    GameObject* track = GameObject::Create("Track");
    track->transform().SetPosition(Vector3(10, 0, 0));
    track->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // No fields are set, so the spline keeps its default points. The checks below put its start at
    // x = 1 and its middle at 2.5.
    track->AddComponent<Spline>();
    PatternMovement& movement = Build<PatternMovement>(
        "Rider",
        std::string(
            R"({"m_type": 4, "m_spline": {"ref": "Track"}, "m_orientateToSplineDirection": true, "m_curve": )") +
            LINEAR_CURVE + R"(, "m_duration": 0.5})",
        {track}, track);
    movement.Play({});
    frames.Step(0.25);
    const Vector3 along = Quaternion::Euler(0, 90, 0) * Vector3(1, 0, 0);
    EXPECT_EQ(movement.transform().localPosition(), Vector3(2.5f, 0, 0));
    // The track's turn maps local x to negative world z, so the rider stands at (10, 0, -2.5).
    EXPECT_EQ(movement.transform().position(), Vector3(10, 0, 0) + along * 2.5f);
    EXPECT_EQ(movement.transform().forward(), along);
    EXPECT_EQ(movement.transform().up(), Vector3::up());
    EXPECT_EQ(movement.GetSplineCount(), 1);
    EXPECT_EQ(movement.GetSplineDirection(0.5f), Vector3(1, 0, 0));
    movement.Stop();
    // Stopping puts the rider back at the spline's start and also clears the rotation that
    // following the spline had given it.
    EXPECT_EQ(movement.transform().localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(movement.transform().localRotation(), Quaternion::identity());
}

TEST_F(PatternMovementTest, SetUpOperationsEditTheValues) {
    PatternMovement& movement = Build<PatternMovement>("Mover", PositionMovement(0.5f));
    // The offset is added to both ends: (0, 0, 0) becomes (1, 2, 3) and (1, 0, 0) becomes (2, 2,
    // 3).
    movement.ApplyOffset(Vector3(1, 2, 3));
    EXPECT_EQ(movement.GetStart(), Vector3(1, 2, 3));
    EXPECT_EQ(movement.GetEnd(), Vector3(2, 2, 3));
    GameObject* other = GameObject::Create("Other");
    other->transform().SetLocalScale(Vector3(4, 5, 6));
    other->transform().SetLocalEulerAngles(Vector3(0, 30, 0));
    // The grab calls read from the movement's target, so the target has to be switched before
    // them.
    movement.SetMovementTarget(other->transform());
    movement.GrabScaleInitial();
    EXPECT_EQ(movement.Initial(), Vector3(4, 5, 6));
    movement.GrabRotationEnd();
    // The angle passes through a rotation on its way back, which can cost some rounding.
    EXPECT_NEAR(movement.End().y, 30.0f, 1e-4f);
    // The grabs overwrote both ends with a scale and an angle, so positions are set again before
    // playing.
    movement.SetPositionInitial(Vector3(0, 0, 0));
    movement.SetPositionEnd(Vector3(0, 8, 0));
    movement.Play({});
    frames.Step(0.25);
    EXPECT_EQ(other->transform().localPosition(), Vector3(0, 4, 0)) << "the target moves";
    EXPECT_EQ(movement.transform().localPosition(), Vector3::zero());
}

// Three position movements on one object, each moving an object of its own.
class PatternTest : public PatternMovementTest {
protected:
    // Builds an object with one movement per duration, then the pattern, and activates it last so
    // that they start fully configured. Targets and movements are appended, so a test that builds
    // a second pattern clears the lists it indexes first.
    Pattern& MakePattern(const std::string& patternFields, std::vector<float> durations,
                         const std::string& movementExtra = "") {
        GameObject* object = GameObject::Create("Pattern");
        object->SetActive(false);
        for (std::size_t i = 0; i < durations.size(); ++i) {
            GameObject* target = GameObject::Create("T" + std::to_string(i));
            // The movements write x between 0 and 1 with y and z at 0, so a target still at (9, 9,
            // 9) has not been touched.
            target->transform().SetLocalPosition(Vector3(9, 9, 9));
            targets.push_back(target);
            PatternMovement* movement = object->AddComponent<PatternMovement>();
            movements.push_back(movement);
            EXPECT_TRUE(SetFields(
                *movement,
                PositionMovement(durations[i], R"(, "m_MovementTransform": {"ref": "T)" +
                                                   std::to_string(i) + "\"}" + movementExtra),
                {target}));
        }
        Pattern* pattern = object->AddComponent<Pattern>();
        EXPECT_TRUE(SetFields(*pattern, patternFields));
        object->SetActive(true);
        return *pattern;
    }
    // The passes that ended, in order: the target's index when it reached the
    // end (1), minus one minus it when it got back to the start (0). Also
    // notes the most targets that moved in one frame.
    std::vector<int> Played(int n, double dt) {
        // Steps n frames and compares each target's x with its last value. Minus one minus the
        // index keeps target 0 apart in both directions: 0 when it reaches the end, -1 when it is
        // back at the start.
        std::vector<int> out;
        std::vector<float> last;
        for (GameObject* t : targets)
            last.push_back(t->transform().localPosition().x);
        for (int f = 0; f < n; ++f) {
            frames.Step(dt);
            int moved = 0;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const float x = targets[i]->transform().localPosition().x;
                // An unchanged x means that the target rested in this frame.
                if (x == last[i]) continue;
                ++moved;
                // Exact comparison works because the tests using this step 0.25 s through passes
                // of 0.5 s, which lands on 0.5 and 1 without rounding.
                if (x == 1.0f) out.push_back(static_cast<int>(i));
                if (x == 0.0f) out.push_back(-static_cast<int>(i) - 1);
                last[i] = x;
            }
            mostMovedInAFrame = std::max(mostMovedInAFrame, moved);
        }
        return out;
    }
    // The largest count seen so far, kept across calls of Played. A value of 1 shows that no two
    // targets moved in the same frame.
    int mostMovedInAFrame = 0;
    // Filled in step with movements, so the same index names a movement and the object it moves.
    std::vector<GameObject*> targets;
    std::vector<PatternMovement*> movements;
};

TEST_F(PatternTest, PingPongWalksThereAndBackPlayingTheEndsTwice) {
    MakePattern(R"({"m_pingpong": true})", {0.5f, 0.5f, 0.5f});
    // Two frames per pass: 0, 1, 2, 2 back, 1 back, 0 back, 0, 1, 2.
    EXPECT_THAT(Played(18, 0.25), ElementsAreArray({0, 1, 2, -3, -2, -1, 0, 1, 2}));
    EXPECT_EQ(mostMovedInAFrame, 1);
}

TEST_F(PatternTest, ForwardsItWrapsToTheFirstAndKeepsExactTime) {
    MakePattern("{}", {0.5f, 0.5f, 0.5f});
    // One movement a frame, never two: each starts where the last overshot.
    EXPECT_THAT(Played(10, 0.25), ElementsAreArray({0, 1, 2, 0, 1}));
    EXPECT_EQ(mostMovedInAFrame, 1);
}

TEST_F(PatternTest, UnderAPatternMovementsDoNotStartRepeatOrOffsetThemselves) {
    MakePattern(
        R"({"m_playOnStart": false})", {0.5f},
        R"(, "m_playAtStart": true, "m_loops": 3, "m_timeOffset": 0.5, "m_pingpong": true)");
    // The fields asked for a start, three repeats and an offset; the pattern has already
    // overridden the first two by the time the object is active.
    EXPECT_EQ(movements[0]->PlayAtStart(), false);
    EXPECT_EQ(movements[0]->Loops(), 0);
    // Three frames are 0.75 s, more than the 0.5 s pass, so a movement that had started by itself
    // would have reached its end.
    EXPECT_TRUE(Played(3, 0.25).empty());
}

TEST_F(PatternTest, ALargeOffsetSkipsWholeMovementsAndStartsInsideTheNext) {
    // The offset of 3 s uses up the first movement's 2 s and leaves 1 s for the second, which
    // gives (1 + 0.1) / 2 = 0.55 after the frame.
    MakePattern(R"({"m_timeOffset": 3})", {2, 2});
    frames.Step(0.1);
    EXPECT_EQ(targets[0]->transform().localPosition(), Vector3(9, 9, 9)) << "skipped";
    // 1 s in, plus this frame's 0.1 s, of 2 s.
    EXPECT_NEAR(targets[1]->transform().localPosition().x, 0.55f, 1e-5f);
}

TEST_F(PatternTest, AnOvershootStartsTheNextMovementThatFarIn) {
    MakePattern("{}", {0.5f, 1});
    frames.Step(0.3);
    frames.Step(0.3);  // the first ends 0.1 s past its end
    EXPECT_FLOAT_EQ(targets[0]->transform().localPosition().x, 1.0f);
    EXPECT_EQ(targets[1]->transform().localPosition(), Vector3(9, 9, 9))
        << "started within this frame: its time already counted";
    // The second movement begins with the 0.1 s overshoot and adds this frame's 0.3 s, so it
    // stands at 0.4 of its 1 s.
    frames.Step(0.3);
    EXPECT_NEAR(targets[1]->transform().localPosition().x, 0.1f + 0.3f, 1e-5f);
}

TEST_F(PatternTest, ANegativeOffsetRestartsTheSameMovementInEitherDirection) {
    MakePattern(R"({"m_timeOffset": -0.5})", {1, 1, 1});
    frames.Step(0.1);
    // Half a second in plus the frame's 0.1 s gives 0.6 of a 1 s pass.
    EXPECT_NEAR(targets[0]->transform().localPosition().x, 0.6f, 1e-5f) << "0.5 s in, forwards";

    // The lists are emptied so that index 1 below means the new pattern's target, not one of the
    // first pattern's.
    targets.clear();
    movements.clear();
    MakePattern(
        R"({"m_timeOffset": -0.5, "m_current": 2, "m_backWards": true, "m_pingpong": true})",
        {1, 1, 1});
    frames.Step(0.1);
    // Backwards from 2 the walk reaches 1 and starts it 0.5 s in.
    EXPECT_NEAR(targets[1]->transform().localPosition().x, 0.4f, 1e-5f);
    EXPECT_EQ(targets[0]->transform().localPosition(), Vector3(9, 9, 9));
}

// Movements of zero length end at once and would pass the turn on without end within a single
// frame. The walk therefore has to give up after one round and log it, in both walking modes.
TEST_F(PatternTest, MovementsThatCannotPlayEndTheWalkAfterOneRound) {
    Platform::LogCapture log;
    for (bool pingpong : {false, true}) {
        targets.clear();
        MakePattern(pingpong ? R"({"m_pingpong": true})" : "{}", {0, 0, 0});
        frames.Step(0.1);
    }
    EXPECT_TRUE(log.Contains("no movement that lasts"));
    Pattern& empty = *GameObject::Create("Empty")->AddComponent<Pattern>();
    frames.Step(0.1);
    // Stopping a pattern that has no movements must cope with there being no current one.
    empty.StopPattern();
    EXPECT_TRUE(log.Contains("no movements to play"));
}

TEST_F(PatternTest, StopAndPlayMoveOnFromTheCurrentMovement) {
    Pattern& pattern = MakePattern(R"({"m_playOnStart": false})", {0.5f, 0.5f});
    pattern.StopPattern();  // nothing played yet: nothing happens
    // The first PlayPattern begins with movement 0, and one frame takes it to half of its 0.5 s.
    pattern.PlayPattern();
    frames.Step(0.25);
    EXPECT_FLOAT_EQ(targets[0]->transform().localPosition().x, 0.5f);
    pattern.StopPattern();
    EXPECT_TRUE(Played(2, 0.25).empty()) << "stopped where it was";
    EXPECT_FLOAT_EQ(targets[0]->transform().localPosition().x, 0.5f);
    pattern.PlayPattern();
    // Playing again goes on to movement 1 rather than finishing movement 0, which stays halfway.
    // Two frames bring target 1 to its end.
    EXPECT_THAT(Played(2, 0.25), ElementsAre(1));
}

TEST_F(PatternTest, ADestroyedMovementIsPassedOver) {
    MakePattern("{}", {0.5f, 0.5f});
    // The component goes away after the pattern was activated but before the first frame, and
    // movements[1] must not be used from here on.
    GameObject::DestroyImmediate(movements[1]);
    // Six frames are three passes, and movement 0 plays them all because its turn comes straight
    // round again.
    EXPECT_THAT(Played(6, 0.25), ElementsAre(0, 0, 0));
}

}  // namespace
