/*
 * Checks the three smoothing functions of Mathf against worked numbers and over long runs. Each
 * DampCase carries its function as a Step, so plain, degree and radian cases go through one
 * parameterised test that makes a single call and compares the returned value and the velocity
 * written back. A separate run test feeds each result and velocity into the next call and watches
 * the distance to the target.
 */
#include "platform/engine/Mathf.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using Engine::Mathf;

namespace {

using Step = std::function<float(float current, float target, float& velocity, float smoothTime,
                                 float deltaTime)>;

// These wrappers give the three functions one signature. The velocity stays a reference all the
// way through, since a call reads the old one and writes the new one.
const Step PLAIN = [](float c, float t, float& v, float T, float dt) {
    return Mathf::SmoothDamp(c, t, v, T, dt);
};
const Step DEGREES = [](float c, float t, float& v, float T, float dt) {
    return Mathf::SmoothDampAngle(c, t, v, T, dt);
};
const Step RADIANS = [](float c, float t, float& v, float T, float dt) {
    return Mathf::SmoothDampAngleRadians(c, t, v, T, dt);
};

// One step each; the expected values are the smoothing formula worked in
// double precision.
struct DampCase {
    const char* name;
    Step step;
    float current, target, velocity, smoothTime, deltaTime;
    float result, velocityAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DampCase.
void PrintTo(const DampCase& c, std::ostream* os) {
    *os << c.name;
}

class SmoothDampStep : public ::testing::TestWithParam<DampCase> {};

TEST_P(SmoothDampStep, GivesTheFormulasValueAndVelocity) {
    const DampCase& c = GetParam();
    // A copy, because the step writes to it and the parameter is const.
    float v = c.velocity;
    const float r = c.step(c.current, c.target, v, c.smoothTime, c.deltaTime);
    EXPECT_NEAR(r, c.result, 1e-4f);
    EXPECT_NEAR(v, c.velocityAfter, 1e-4f);
}

constexpr float TWO_PI = 2.0f * Mathf::PI;

// Angles go the short way round: 350 to 730 is 380 degrees, less one turn 20, so it expects the
// same numbers as 350 to 10. In radians, 0.1 to TWO_PI - 0.1 is -0.2, the same as 0.1 to -0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothDampStep,
    ::testing::Values(
        DampCase{"from rest", PLAIN, 0, 10, 0, 1, 0.1f, 0.172634f, 3.275789f},
        DampCase{"carried velocity, target below", PLAIN, 4, -6, 2, 0.8f, 1.0f / 30.0f, 4.029420f,
                 -0.230033f},
        // A step that would pass the target stops on it and drops the velocity.
        DampCase{"overshoot upwards", PLAIN, 0, 1, 100, 1, 0.1f, 1, 0},
        DampCase{"overshoot downwards", PLAIN, 10, 0, -500, 1, 0.1f, 0, 0},
        DampCase{"on the target", PLAIN, 5, 5, 0, 1, 0.1f, 5, 0},
        // A smooth time of 0 (or below) is 0.0001 s: nearly there in one frame, never past.
        DampCase{"smooth time 0", PLAIN, 0, 10, 0, 0, 0.02f, 9.999735f, 5.291985f},
        DampCase{"negative smooth time", PLAIN, 0, 10, 0, -1, 0.02f, 9.999735f, 5.291985f},
        DampCase{"no time passes", PLAIN, 0, 10, 3, 1, 0, 0, 3},
        // 350 towards 10 goes up through 360, as towards 370.
        DampCase{"degrees up across 360", DEGREES, 350, 10, 0, 0.5f, 0.1f, 351.231231f, 21.450021f},
        DampCase{"degrees down across 0", DEGREES, 10, 350, 0, 0.5f, 0.1f, 8.768769f, -21.450021f},
        DampCase{"degrees, target whole turns away", DEGREES, 350, 730, 0, 0.5f, 0.1f, 351.231231f,
                 21.450021f},
        DampCase{"radians down across 0", RADIANS, 0.1f, TWO_PI - 0.1f, 0, 0.3f, 0.05f, 0.091108f,
                 -0.318514f},
        DampCase{"radians without a wrap", RADIANS, 0.1f, -0.1f, 0, 0.3f, 0.05f, 0.091108f,
                 -0.318514f}));

// Repeated steps (the way a camera uses it) close in on the target from one
// side and settle there.
TEST(SmoothDampRun, ConvergesWithoutPassingTheTarget) {
    struct Run {
        float from, to, smoothTime, deltaTime;
    };
    const Run runs[] = {{0, 10, 0.3f, 1.0f / 60.0f}, {5, -3, 0.08f, 0.02f}, {1, 1.5f, 2, 0.1f}};
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << run.from << " -> " << run.to);
        float value = run.from;
        float v = 0;
        // Multiplying by the side makes the distance positive in both directions: for 5 to -3 it
        // is -8 * -1 = 8. A negative distance then means the target was passed.
        const float side = run.to > run.from ? 1.0f : -1.0f;
        float gap = (run.to - run.from) * side;
        for (int i = 0; i < 2000; ++i) {
            value = Mathf::SmoothDamp(value, run.to, v, run.smoothTime, run.deltaTime);
            const float now = (run.to - value) * side;
            ASSERT_GE(now, 0.0f) << "passed the target at step " << i;
            // Equal is allowed, as the value stops moving once it has settled.
            ASSERT_LE(now, gap) << "moved away at step " << i;
            gap = now;
        }
        EXPECT_NEAR(value, run.to, 1e-4f);
    }
}

}  // namespace
