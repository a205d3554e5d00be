/*
 * Runs the CoroutineUtils tweens one frame at a time with chosen frame lengths and checks each
 * value sent, the value left on the transform and the step on which the finished callback comes. A
 * routine takes its first step inside StartRoutine, using the delta of the frame before, so tests
 * run a frame first, often through StartAfterFrame. The start therefore counts as step 1 and each
 * later frame adds one. Host runs the routines while a separate object is moved, which lets tests
 * stop the routine, destroy the target or destroy the host independently.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using GameplayTest::Host;
using ZBGameplay::CoroutineUtils;
using Type = ZBGameplay::ZBEase::Type;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Rejects both NaN and infinity. A single bad component would spread to the whole transform, so
// each one is tested.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class TweenTest : public GameplayTest::GameplayFixture {
protected:
    // The object that runs the routines is kept apart from the one being moved, so either can be
    // destroyed without taking the other along.
    void SetUp() override {
        GameplayFixture::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
        mover = GameObject::Create("Mover");
    }

    // One frame of `dt` first, so the first step (run when the routine is
    // started, between frames) reads that frame's delta.
    Engine::RoutineHandle StartAfterFrame(Engine::Routine routine, double dt) {
        frames.Step(dt);
        return host->StartRoutine(std::move(routine));
    }

    Host* host = nullptr;
    GameObject* mover = nullptr;
    std::vector<float> xs;  // x of each value sent
    int finished = 0;
};

// Reaching t = 1 does not end the move: at exactly 1.0 s the duration is not yet exceeded, so a
// fifth step at 1.25 s is limited to 1 and sent again. The sixth writes the target and calls back.
// The odd coordinates have no exact float form, so an interpolated end could differ from the
// target in its last bit, which the exact comparison at the end would show.
TEST_F(TweenTest, MoveToWritesFiveStepsThenTheExactTargetAndCallsBackOnTheSixth) {
    const Vector3 origin(0.1f, 0.7f, -3.3f);
    const Vector3 target(0.3f, 0.2f, 1.1f);
    std::vector<Vector3> sent;
    StartAfterFrame(CoroutineUtils::MoveTo(
                        mover->transform(), origin, target, 1.0f, Type::LINEAR,
                        [&](Vector3 v) { sent.push_back(v); }, [&] { ++finished; }),
                    0.25);
    // t = 0.25, 0.5, 0.75, 1.0, then 1.0 again (elapsed 1.25, limited).
    for (int step = 1; step <= 5; ++step) {
        // Fatal on purpose: back() on an empty vector would be undefined. Each pass checks one
        // step and then runs the next, so the sixth has run when the loop ends.
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(step));
        const float t = std::min(0.25f * static_cast<float>(step), 1.0f);
        EXPECT_EQ(sent.back(), Vector3::Lerp(origin, target, t)) << "step " << step;
        EXPECT_EQ(mover->transform().position(), sent.back());
        EXPECT_EQ(finished, 0);
        frames.Step();
    }
    EXPECT_EQ(sent.size(), 5u) << "the sixth step writes the target without sending it";
    EXPECT_EQ(finished, 1);
    const Vector3 p = mover->transform().position();
    EXPECT_EQ(p.x, target.x);
    EXPECT_EQ(p.y, target.y);
    EXPECT_EQ(p.z, target.z);
    frames.RunFrames(3);
    EXPECT_EQ(finished, 1);
}

// Unlike MoveTo, RotateTo does not repeat the value at t = 1: with the same 0.25 s frames it sends
// four values and ends on the fifth step, where the target is written but not sent.
TEST_F(TweenTest, RotateToWritesFourStepsAndEndsOnTheFifth) {
    std::vector<Vector3> sent;
    const Vector3 targetRot(0, 90, 0);
    StartAfterFrame(CoroutineUtils::RotateTo(
                        mover->transform(), targetRot, 1.0f, Type::LINEAR,
                        [&](Vector3 v) { sent.push_back(v); }, [&] { ++finished; }),
                    0.25);
    frames.RunFrames(3);
    ASSERT_EQ(sent.size(), 4u);
    // Normalised interpolation of the rotations at t = 0.25, 0.5, 0.75 and 1.
    for (std::size_t i = 0; i < 4; ++i) {
        const float t = 0.25f * static_cast<float>(i + 1);
        // Compared as rotations, because different Euler angles can describe the same rotation.
        EXPECT_EQ(Quaternion::Euler(sent[i]),
                  Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(targetRot), t))
            << i;
    }
    EXPECT_EQ(finished, 0);
    frames.Step();
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(mover->transform().rotation(), Quaternion::Euler(targetRot));
}

// The third argument is a speed and not a duration: 2 means 1 / 2 = 0.5 s, for 160 degrees as for
// any other angle. The first step writes progress 0, so the values are 10, then 10 + 160 * 0.5 =
// 90, and the third step ends on 170 without sending it.
TEST_F(TweenTest, RotateAtSpeedTwoTakesHalfASecondWhateverTheAngle) {
    mover->transform().SetRotation(Quaternion::Euler(0, 10, 0));
    std::vector<Vector3> sent;
    StartAfterFrame(CoroutineUtils::Rotate(
                        mover->transform(), Vector3(0, 170, 0), 2.0f, Type::LINEAR,
                        [&](Vector3 v) { sent.push_back(v); }, [&] { ++finished; }),
                    0.25);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].y, 10.0f, 1e-3f) << "the first step writes the start (eased 0)";
    frames.Step();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NEAR(sent[1].y, 90.0f, 1e-3f);
    EXPECT_EQ(finished, 0);
    frames.Step();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(mover->transform().rotation(), Quaternion::Euler(0, 170, 0));
}

struct LerpCase {
    const char* name;
    float duration;
    double dt;
    bool clamp;
    std::vector<float> sent;  // in step order
    // Counted from 1, where step 1 is the one run inside StartRoutine, before any further frame.
    int endStep;              // the step that calls back
};

// googletest finds this overload by argument type and uses it to print the case in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const LerpCase& c, std::ostream* os) {
    *os << c.name;
}

class LerpFloatSteps : public TweenTest, public ::testing::WithParamInterface<LerpCase> {};

TEST_P(LerpFloatSteps, SendsTheseValuesAndCallsBackOnThatStep) {
    const LerpCase& c = GetParam();
    std::vector<float> sent;
    // 0 means the callback has not come yet. The lambda copies step at the moment it is called, so
    // step has to be right before the routine gets to run: it is 1 before the start and is raised
    // before each frame.
    int finishedOnStep = 0;
    int step = 1;
    StartAfterFrame(CoroutineUtils::LerpFloat(
                        0.0f, 10.0f, c.duration, [&](float v) { sent.push_back(v); },
                        [&] { finishedOnStep = step; }, Type::LINEAR, c.clamp),
                    c.dt);
    // The limit of 20 steps stops a tween that never calls back. If the callback came during the
    // start, as with a negative duration, the loop is not entered.
    for (; step < 20 && finishedOnStep == 0;) {
        ++step;
        frames.Step(c.dt);
    }
    ASSERT_EQ(sent.size(), c.sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_NEAR(sent[i], c.sent[i], 1e-5f) << "value " << i;
    EXPECT_EQ(finishedOnStep, c.endStep);
}

// The cases fit one rule: a step ends the tween once the time already elapsed exceeds the
// duration. At 0.3 s the fourth step reaches 1.2, sends 12 or the limited 10, and the fifth ends
// it. At 0.25 s the fourth reaches exactly 1.0, which is not past the end, so 10 is sent twice and
// the sixth ends it. With duration 0 one step passes the end, and with -1 the start itself is
// already past it.
INSTANTIATE_TEST_SUITE_P(
    Tweens, LerpFloatSteps,
    ::testing::Values(
        LerpCase{"clamp off at 0.3 s goes past the end and never sends it",
                 1.0f,
                 0.3,
                 false,
                 {3, 6, 9, 12},
                 5},
        LerpCase{"clamp on at 0.3 s stops at the end value", 1.0f, 0.3, true, {3, 6, 9, 10}, 5},
        LerpCase{"exact quarters", 1.0f, 0.25, true, {2.5f, 5, 7.5f, 10, 10}, 6},
        LerpCase{"zero duration with clamp on: end value, then the end", 0.0f, 0.25, true, {10}, 2},
        LerpCase{
            "zero duration with clamp off counts as full progress", 0.0f, 0.25, false, {10}, 2},
        LerpCase{
            "negative duration sends nothing and calls back at once", -1.0f, 0.25, true, {}, 1}),
    [](const ::testing::TestParamInfo<LerpCase>& info) {
        // googletest accepts only letters, digits and underscores in these names, so "exact
        // quarters" becomes "exact_quarters". The cast is needed because std::isalnum is undefined
        // for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(TweenTest, ZeroDurationOnAStoppedClockSendsTheEndValueAndWaitsForTheClock) {
    std::vector<float> sent;
    frames.Step(0.25);
    Engine::Time::SetTimeScale(0.0f);
    // This frame runs with the scale already at 0, so the first step of the routine reads a delta
    // of 0. Progress would then be 0 / 0, which must count as complete rather than give NaN.
    frames.Step(0.25);
    host->StartRoutine(CoroutineUtils::LerpFloat(
        0.0f, 10.0f, 0.0f, [&](float v) { sent.push_back(v); }, [&] { ++finished; }, Type::LINEAR,
        false));
    frames.RunFrames(3);
    // One value from the start and one from each of the three frames. Elapsed time stays at 0 and
    // never exceeds the duration of 0, so the tween can neither end nor call back.
    EXPECT_THAT(sent, ElementsAre(10, 10, 10, 10)) << "no NaN or infinity while time stands still";
    EXPECT_EQ(finished, 0);
    Engine::Time::SetTimeScale(1.0f);
    // The first frame after the clock resumes takes the elapsed time past 0, and the second ends
    // the tween.
    frames.RunFrames(2);
    EXPECT_EQ(finished, 1);
}

// The clamp also limits the eased values, not only the time: without it OUT_BACK rises above 10
// before settling back. Frames of 0.01 s are fine enough to find both the crossing and the peak.
TEST_F(TweenTest, OutBackStaysWithinTheEndsWithClampAndOvershootsALittleWithout) {
    for (bool clamp : {true, false}) {
        std::vector<float> sent;
        frames.Step(0.01);
        host->StartRoutine(CoroutineUtils::LerpFloat(
            0.0f, 10.0f, 1.0f, [&](float v) { sent.push_back(v); }, {}, Type::OUT_BACK, clamp));
        frames.RunFrames(110, 0.01);
        ASSERT_GT(sent.size(), 99u);
        float highest = 0.0f;
        // The size of the list stands for "none yet", and the second half of the condition below
        // keeps the first crossing from being overwritten.
        std::size_t firstPast = sent.size();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            highest = std::max(highest, sent[i]);
            if (sent[i] > 10.0f && firstPast == sent.size()) firstPast = i;
        }
        if (clamp) {
            EXPECT_LE(highest, 10.0f);
        } else {
            // Index i was sent by step i + 1, at (i + 1) / 100 s. The curve passes the end value
            // at about 0.37 s and peaks near 11, a tenth of the span above it.
            EXPECT_NEAR(static_cast<float>(firstPast + 1) / 100.0f, 0.37f, 0.02f);
            EXPECT_GT(highest, 10.9f);
            EXPECT_LE(highest, 11.05f) << "at most about a tenth of the span";
        }
    }
}

// A circular ease-in takes the square root of 1 - t * t. At t = 1.2 that is 1 - 1.44 = -0.44,
// whose root is NaN, so a step past the end must be limited or left out. Frames of 0.3 s are
// chosen because they miss t = 1 exactly.
TEST_F(TweenTest, InCircRotateToAtThreeTenthsWritesNoNaN) {
    for (bool clamp : {true, false}) {
        // The first pass leaves the mover at 80 degrees, so rotation and counter are put back for
        // the second.
        mover->transform().SetRotation(Quaternion::identity());
        std::vector<Vector3> sent;
        std::vector<Quaternion> written;
        finished = 0;
        StartAfterFrame(CoroutineUtils::RotateTo(
                            mover->transform(), Vector3(0, 0, 80), 1.0f, Type::IN_CIRC,
                            [&](Vector3 v) {
                                sent.push_back(v);
                                // Read inside the callback so that each rotation on the transform
                                // is paired with the value sent in the same step; the last write
                                // alone would hide a bad one in between.
                                written.push_back(mover->transform().rotation());
                            },
                            [&] { ++finished; }, clamp),
                        0.3);
        frames.RunFrames(5, 0.3);
        EXPECT_EQ(finished, 1);
        // Steps at t = 0.3, 0.6, 0.9 and 1.2: limited to 1 with clamp, skipped without.
        EXPECT_EQ(sent.size(), clamp ? 4u : 3u);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_TRUE(Finite(sent[i])) << "clamp " << clamp << ", step " << i;
            EXPECT_TRUE(Finite(written[i])) << "clamp " << clamp << ", step " << i;
        }
        EXPECT_EQ(mover->transform().rotation(), Quaternion::Euler(0, 0, 80));
    }
}

// The move is at 1 after the first step and 2 after the second, then it is stopped. The ten
// further frames are more than the tween needed to finish, so neither a late write nor a late
// callback could go unnoticed.
TEST_F(TweenTest, AStoppedTweenStaysWhereItWasAndNeverCallsBack) {
    const Engine::RoutineHandle handle = StartAfterFrame(
        CoroutineUtils::MoveTo(mover->transform(), Vector3(0, 0, 0), Vector3(4, 0, 0), 1.0f,
                               Type::LINEAR, {}, [&] { ++finished; }),
        0.25);
    frames.Step();
    EXPECT_FLOAT_EQ(mover->transform().position().x, 2.0f);
    host->StopRoutine(handle);
    frames.RunFrames(10);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 2.0f);
    EXPECT_EQ(finished, 0);
}

// Both moves stand at x = 1 after their first step. With the scale at 0 the unscaled one gains 1
// in each of two frames and reaches 3, and the real-time delay has seen 2 * 0.25 = 0.5 s and calls
// back. The last argument of the second MoveTo selects unscaled time. Once the scale is 1 again,
// the scaled delay needs the same two frames.
TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
    GameObject* other = GameObject::Create("Other");
    int delays = 0;
    int realDelays = 0;
    frames.Step(0.25);
    host->StartRoutine(CoroutineUtils::MoveTo(mover->transform(), Vector3(0, 0, 0),
                                              Vector3(4, 0, 0), 1.0f, Type::LINEAR));
    host->StartRoutine(CoroutineUtils::MoveTo(other->transform(), Vector3(0, 0, 0),
                                              Vector3(4, 0, 0), 1.0f, Type::LINEAR, {}, {}, true,
                                              true));
    host->StartRoutine(CoroutineUtils::Delay(0.5f, [&] { ++delays; }));
    host->StartRoutine(CoroutineUtils::DelayRealtime(0.5f, [&] { ++realDelays; }));
    Engine::Time::SetTimeScale(0.0f);
    frames.RunFrames(2);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 1.0f) << "scaled: stands still";
    EXPECT_FLOAT_EQ(other->transform().position().x, 3.0f) << "unscaled: goes on";
    EXPECT_EQ(delays, 0);
    EXPECT_EQ(realDelays, 1);
    Engine::Time::SetTimeScale(1.0f);
    frames.Step();
    EXPECT_FLOAT_EQ(mover->transform().position().x, 2.0f) << "goes on when time resumes";
    frames.Step();
    EXPECT_EQ(delays, 1);
}

// Covers a position, a scale, a local rotation and a speed-based rotation, since each writes to
// the transform in its own way. The host lives on, so the routine is not stopped from outside: it
// has to notice by itself that its target is gone.
TEST_F(TweenTest, ATargetDestroyedMidTweenEndsItLoggedWithoutCallback) {
    Platform::LogCapture log;
    for (int kind = 0; kind < 4; ++kind) {
        GameObject* doomed = GameObject::Create("Doomed");
        Engine::Transform& t = doomed->transform();
        Engine::Routine routine;
        switch (kind) {
            case 0:
                routine = CoroutineUtils::MoveTo(t, {}, Vector3(1, 0, 0), 1.0f, Type::LINEAR, {},
                                                 [&] { ++finished; });
                break;
            case 1:
                routine = CoroutineUtils::ScaleTo(t, {}, Vector3(2, 2, 2), 1.0f, Type::LINEAR, {},
                                                  [&] { ++finished; });
                break;
            case 2:
                routine = CoroutineUtils::RotateToLocal(t, Vector3(0, 90, 0), 1.0f, Type::LINEAR,
                                                        {}, [&] { ++finished; });
                break;
            default:
                routine = CoroutineUtils::Rotate(t, Vector3(0, 90, 0), 1.0f, Type::LINEAR, {},
                                                 [&] { ++finished; });
                break;
        }
        const Engine::RoutineHandle handle = StartAfterFrame(std::move(routine), 0.25);
        frames.Step();
        GameObject::Destroy(doomed);
        // Eight frames are more than the 1 s tween has left, so a routine that missed the
        // destruction would have run to its callback by now. IsRunning() must be false as well:
        // the routine ends and does not merely wait.
        frames.RunFrames(8);
        EXPECT_FALSE(handle.IsRunning()) << kind;
    }
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(log.Contains("the object was destroyed"));
}

// With -1 and 0 the inner loop does not run, so the callback must already have come inside
// StartRoutine. With 2 it must still be missing before each of the two frames.
TEST_F(TweenTest, WaitFramesCallsBackAfterThatManyFrames) {
    for (int frameCount : {-1, 0, 2}) {
        finished = 0;
        host->StartRoutine(CoroutineUtils::WaitFrames(frameCount, [&] { ++finished; }));
        for (int i = 0; i < frameCount; ++i) {
            EXPECT_EQ(finished, 0) << frameCount;
            frames.Step();
        }
        EXPECT_EQ(finished, 1) << frameCount;
    }
}

// Unlike WaitFrames with 0, this never calls back from inside StartRoutine: started between
// frames, it waits for the end of the one to come.
TEST_F(TweenTest, WaitForEndOfFrameCallsBackAtTheEndOfTheNextFrame) {
    host->StartRoutine(CoroutineUtils::WaitForEndOfFrame([&] { ++finished; }));
    EXPECT_EQ(finished, 0);
    frames.Step();
    EXPECT_EQ(finished, 1);
}

// The 0.1 s frame before the start must not count. Two frames give 0.2 s, short of 0.25; if the
// earlier frame were included the sum would be 0.3 and the callback would come too soon.
TEST_F(TweenTest, DelayWaitsGameSeconds) {
    frames.Step(0.1);
    host->StartRoutine(CoroutineUtils::Delay(0.25f, [&] { ++finished; }));
    frames.RunFrames(2, 0.1);
    EXPECT_EQ(finished, 0);
    frames.Step(0.1);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, LocalKindsWriteLocalValuesUnderAParent) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    parent->transform().SetLocalScale(Vector3(2, 2, 2));
    // Passing false keeps the local values instead of the world pose, so the mover starts at local
    // zero under the parent.
    mover->transform().SetParent(&parent->transform(), false);
    frames.Step(0.25);
    host->StartRoutine(
        CoroutineUtils::MoveToLocal(mover->transform(), Vector3(0, 0, 0), Vector3(1, 0, 0), 0.5f));
    host->StartRoutine(
        CoroutineUtils::ScaleTo(mover->transform(), Vector3(1, 1, 1), Vector3(3, 3, 3), 0.5f));
    // Half of 0.5 s has passed. Local x is 0.5, which the parent's scale of 2 and position of 10
    // turn into 10 + 2 * 0.5 = 11 in the world. The scale is half-way from 1 to 3.
    EXPECT_FLOAT_EQ(mover->transform().localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 11.0f);
    EXPECT_FLOAT_EQ(mover->transform().localScale().y, 2.0f);

    GameObject* other = GameObject::Create("Other", parent);
    host->StartRoutine(
        CoroutineUtils::MoveTo(other->transform(), Vector3(0, 0, 0), Vector3(4, 0, 0), 0.5f));
    // World x = 2 lies at local x = (2 - 10) / 2 = -4 under this parent, so writing the value as a
    // local one would show at once.
    EXPECT_FLOAT_EQ(other->transform().position().x, 2.0f) << "MoveTo writes the world position";
}

TEST_F(TweenTest, ACurveShapesTheTweenAndItsEditsShowWhileRunning) {
    auto curve = std::make_shared<Engine::AnimationCurve>(
        std::vector<Engine::Keyframe>{{0, 0, 0, 0}, {1, 1, 0, 0}});
    StartAfterFrame(CoroutineUtils::MoveTo(
                        mover->transform(), Vector3(0, 0, 0), Vector3(8, 0, 0), 1.0f, curve,
                        [&](Vector3 v) { xs.push_back(v.x); }, [&] { ++finished; }),
                    0.25);
    // Flat tangents: a smooth step, 8 × (3t² − 2t³) at t = 0.25.
    EXPECT_NEAR(xs.back(), 8.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
    // Both keys now hold 0.5 with flat tangents, so the curve gives 0.5 at any time and x must be
    // 8 * 0.5 = 4, whatever the progress is.
    curve->SetKeys({{0, 0.5f, 0, 0}, {1, 0.5f, 0, 0}});
    frames.Step();
    EXPECT_FLOAT_EQ(xs.back(), 4.0f) << "the running tween reads the edited curve";
    // Drops the test's own reference while the tween is running; the tween shares ownership, so
    // the curve lives until it ends.
    curve.reset();
    frames.RunFrames(4);
    EXPECT_EQ(finished, 1) << "the tween keeps the curve it was given";
}

// Here the easing comes before the finished callback, the reverse of LerpFloat. With 0.25 s frames
// over 0.5 s the progress is 0.5, 1 and 1 again, and the fourth step ends it. IN_QUAD turns the
// first 0.5 into 0.25.
TEST_F(TweenTest, VectorAndColourLerpsTakeTheEasingBeforeTheFinishedCallback) {
    std::vector<Vector3> vectors;
    std::vector<Color> colours;
    int vectorsDone = 0;
    frames.Step(0.25);
    host->StartRoutine(CoroutineUtils::LerpVector(
        Vector3(0, 0, 0), Vector3(2, 4, 6), 0.5f, [&](Vector3 v) { vectors.push_back(v); },
        Type::LINEAR, [&] { ++vectorsDone; }));
    host->StartRoutine(CoroutineUtils::LerpColour(
        Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5f, [&](Color c) { colours.push_back(c); },
        Type::IN_QUAD, [&] { ++finished; }));
    frames.RunFrames(3, 0.25);
    ASSERT_EQ(vectors.size(), 3u);
    EXPECT_EQ(vectors[0], Vector3(1, 2, 3));
    EXPECT_EQ(vectors[2], Vector3(2, 4, 6));
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], Color(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(vectorsDone, 1);
    EXPECT_EQ(finished, 1);
}

// Alpha runs from 1 to 0 as given by the two numbers, not from the 0.9 of the colour: half-way it
// is 0.5. The second 0 is the repeated step past the end.
TEST_F(TweenTest, AlphaOverAColourKeepsItsRedGreenAndBlue) {
    std::vector<Color> sent;
    frames.Step(0.25);
    host->StartRoutine(CoroutineUtils::LerpAlpha(
        Color(0.2f, 0.4f, 0.6f, 0.9f), 1.0f, 0.0f, 0.5f, [&](Color c) { sent.push_back(c); },
        Type::LINEAR, [&] { ++finished; }));
    frames.RunFrames(3, 0.25);
    EXPECT_THAT(sent, ElementsAre(Color(0.2f, 0.4f, 0.6f, 0.5f), Color(0.2f, 0.4f, 0.6f, 0.0f),
                                  Color(0.2f, 0.4f, 0.6f, 0.0f)));
    EXPECT_EQ(finished, 1);
}

// The host is destroyed right after the start, which would end a routine running on it. The shared
// runner does not depend on that object, so the move goes on to its target.
TEST_F(TweenTest, TweensRunOnTheSharedRunnerWithoutTheirCaller) {
    frames.Step(0.25);
    Engine::RoutineRunner::Run(CoroutineUtils::MoveTo(mover->transform(), Vector3(0, 0, 0),
                                                      Vector3(4, 0, 0), 1.0f, Type::LINEAR, {},
                                                      [&] { ++finished; }));
    GameObject::Destroy(&host->gameObject());
    frames.RunFrames(6);
    EXPECT_EQ(finished, 1);
    EXPECT_FLOAT_EQ(mover->transform().position().x, 4.0f);
}

// Creating the routine runs none of its body: the mover stays at zero and does not jump to the
// start value of 5. Starting it takes the first quarter step at once, from 5 to 5 + 4 * 0.25 = 6,
// without a frame in between.
TEST_F(TweenTest, NothingMovesUntilTheRoutineIsStarted) {
    Engine::Routine routine =
        CoroutineUtils::MoveTo(mover->transform(), Vector3(5, 0, 0), Vector3(9, 0, 0), 1.0f);
    frames.RunFrames(3);
    EXPECT_EQ(mover->transform().position(), Vector3::zero());
    host->StartRoutine(std::move(routine));
    EXPECT_FLOAT_EQ(mover->transform().position().x, 6.0f) << "the first step runs at the start";
}

}  // namespace
