/*
 * Checks the engine's scalar helpers, quaternions, vectors and matrices against values worked out
 * by hand. Scalar helpers, float to int conversions and Euler round trips run from tables of cases
 * through parameterised tests; the rest are plain tests. Vector results are mostly compared per
 * axis with a small tolerance, as they come out of rounded float arithmetic. Together the cases
 * also fix the conventions other code must share: angles in degrees, forward along Z, and rotation
 * products that apply the rightmost factor first.
 */
#include "platform/engine/Mathf.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using namespace Engine;

namespace {

// Default tolerance, absolute, so it suits the small values used here; at magnitudes in the
// thousands float spacing alone would exceed it.
constexpr float EPS = 1e-4f;

// Compares axis by axis, so a failure names the axis that is off, while the message shows both
// whole vectors.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = EPS) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}

// The helper has already been called when a case is built, so got holds a finished result and the
// test body only compares.
struct ScalarCase {
    const char* label;
    float got;
    float want;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the label for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const ScalarCase& c, std::ostream* os) {
    *os << c.label;
}

class MathfTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(MathfTest, Value) {
    EXPECT_NEAR(GetParam().got, GetParam().want, 1e-5f);
}

// Some values worked out: Repeat(-1, 3) wraps up to 2 and never goes negative. PingPong(4, 3)
// climbs to 3 and comes back 1, giving 2. SmoothStep at 0.25 is t * t * (3 - 2t) = 0.0625 * 2.5 =
// 0.15625. DeltaAngle takes the short way, so 350 to 10 is 20, and an exact half turn is reported
// as +180. MoveTowardsAngle(350, 20, 15) heads up through 360 and returns 365, without wrapping it
// to 5.
INSTANTIATE_TEST_SUITE_P(
    Helpers, MathfTest,
    ::testing::Values(
        ScalarCase{"Clamp above", Mathf::Clamp(5.0f, 0.0f, 2.0f), 2.0f},
        ScalarCase{"Lerp limits t", Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f},
        ScalarCase{"LerpUnclamped", Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f},
        ScalarCase{"InverseLerp", Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f},
        ScalarCase{"MoveTowards stops at target", Mathf::MoveTowards(1.0f, 1.5f, 2.0f), 1.5f},
        ScalarCase{"MoveTowards steps", Mathf::MoveTowards(1.0f, 5.0f, 2.0f), 3.0f},
        ScalarCase{"Repeat negative", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        ScalarCase{"Repeat", Mathf::Repeat(7.5f, 3.0f), 1.5f},
        ScalarCase{"PingPong rising", Mathf::PingPong(1.0f, 3.0f), 1.0f},
        ScalarCase{"PingPong falling", Mathf::PingPong(4.0f, 3.0f), 2.0f},
        ScalarCase{"DeltaAngle wraps", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
        ScalarCase{"DeltaAngle negative", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
        ScalarCase{"DeltaAngle half turn", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
        ScalarCase{"SmoothStep middle", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        ScalarCase{"SmoothStep quarter", Mathf::SmoothStep(0.0f, 1.0f, 0.25f), 0.15625f},
        ScalarCase{"SmoothStep limits t", Mathf::SmoothStep(0.0f, 1.0f, 2.0f), 1.0f},
        ScalarCase{"RoundToInt halves to even", static_cast<float>(Mathf::RoundToInt(2.5f)), 2.0f},
        ScalarCase{"MoveTowardsAngle", Mathf::MoveTowardsAngle(350.0f, 20.0f, 15.0f), 365.0f}));

// Float to int conversions saturate instead of casting out-of-range values.
struct ToIntCase {
    const char* label;
    // A function pointer lets one test body cover all three conversions. Unlike the scalar cases,
    // the call itself happens in the test.
    int (*convert)(float);
    float input;
    int want;
};

void PrintTo(const ToIntCase& c, std::ostream* os) {
    *os << c.label;
}

class MathfToIntTest : public ::testing::TestWithParam<ToIntCase> {};

TEST_P(MathfToIntTest, Saturates) {
    EXPECT_EQ(GetParam().convert(GetParam().input), GetParam().want);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int INT_TOP = std::numeric_limits<int>::max();
constexpr int INT_BOTTOM = std::numeric_limits<int>::min();

// An out-of-range float to int cast is undefined in C++, hence the cases around the limits. 2^31
// is one more than the largest int and must give INT_TOP, while -2^31 is exactly INT_BOTTOM.
// Floats just below 2^31 are 128 apart, so 2147483520 = 2^31 - 128 is the largest one that still
// fits and must come through unchanged. NaN has no nearest int and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Conversions, MathfToIntTest,
    ::testing::Values(
        ToIntCase{"Round in range", &Mathf::RoundToInt, -3.5f, -4},
        ToIntCase{"Floor in range", &Mathf::FloorToInt, -0.5f, -1},
        ToIntCase{"Ceil in range", &Mathf::CeilToInt, 0.25f, 1},
        ToIntCase{"Round NaN", &Mathf::RoundToInt, NaN, 0},
        ToIntCase{"Floor NaN", &Mathf::FloorToInt, NaN, 0},
        ToIntCase{"Ceil NaN", &Mathf::CeilToInt, NaN, 0},
        ToIntCase{"Round above int", &Mathf::RoundToInt, 3e9f, INT_TOP},
        ToIntCase{"Floor 2^31", &Mathf::FloorToInt, 2147483648.0f, INT_TOP},
        ToIntCase{"Ceil below int", &Mathf::CeilToInt, -3e9f, INT_BOTTOM},
        ToIntCase{"Round -2^31 is exact", &Mathf::RoundToInt, -2147483648.0f, INT_BOTTOM},
        ToIntCase{"Round largest float below 2^31", &Mathf::RoundToInt, 2147483520.0f, 2147483520},
        ToIntCase{"Round +infinity", &Mathf::RoundToInt, INF, INT_TOP},
        ToIntCase{"Floor -infinity", &Mathf::FloorToInt, -INF, INT_BOTTOM}));

// The tolerance has to grow with the operands: a gap of 0.5 passes at a million, while a gap of
// 0.001 is refused at 1. Two zeros must still compare equal, where a purely relative tolerance
// shrinks to nothing.
TEST(MathfApproximately, ScalesWithMagnitude) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

// The frame is left-handed and Y-up; Euler angles apply Z, then X, then Y.
TEST(QuaternionTest, EulerConvention) {
    // A quarter turn about each axis in turn pins down the sign of rotation: positive heading
    // turns forward to the right, positive pitch tips it down, positive roll lifts right to up.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
    // Order: roll first, then pitch, then heading.
    const Quaternion q = Quaternion::Euler(30, 60, 45);
    // In a product the rightmost factor acts on the vector first, so roll stands last. Swapping
    // factors would give another rotation for these three angles.
    const Quaternion composed = Quaternion::AngleAxis(60, Vector3::up()) *
                                Quaternion::AngleAxis(30, Vector3::right()) *
                                Quaternion::AngleAxis(45, Vector3::forward());
    EXPECT_EQ(q, composed);
    // Rotating a vector with three different components also compares the effect of the two, not
    // just their stored values.
    ExpectNear(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

// Euler angles in degrees put in, and the equivalent angles expected back.
struct EulerCase {
    Vector3 in;
    Vector3 out;
};

void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << c.in;
}

class EulerRoundTripTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTripTest, AnglesComeBackInZeroTo360) {
    const EulerCase& c = GetParam();
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    // The tolerance is wider than the default because the angles pass through a quaternion and
    // back, and are measured in degrees.
    ExpectNear(e, c.out, 2e-3f);
    // Holds even where the angles come back under other names, since both sets must describe the
    // same rotation.
    EXPECT_EQ(Quaternion::Euler(e), Quaternion::Euler(c.in));
}

// Negative angles return with 360 added, so -10 becomes 350, and 450 loses a full turn to become
// 90. A pitch of 100 is read as 180 - 100 = 80, with heading and roll both turned by 180 to make
// up for it.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTripTest,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-10, -20, -30}, {350, 340, 330}},
                      EulerCase{{0, 450, 0}, {0, 90, 0}}, EulerCase{{80, 170, 5}, {80, 170, 5}},
                      // Past straight up the same rotation is named the other way.
                      EulerCase{{100, 0, 0}, {80, 180, 180}},
                      // Straight down: heading and roll share one axis.
                      EulerCase{{90, 30, 0}, {90, 30, 0}}));

TEST(QuaternionTest, LookRotationSlerpAndInverse) {
    const Quaternion look = Quaternion::LookRotation(Vector3(1, 0, 1));
    ExpectNear(look * Vector3::forward(), Vector3(1, 0, 1).normalized());
    // The direction is horizontal, so looking along it needs heading alone and up stays where it
    // was.
    ExpectNear(look * Vector3::up(), Vector3::up());
    // Straight up or down still gives a rotation with that forward.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    ExpectNear(Quaternion::LookRotation(Vector3::down()) * Vector3::forward(), Vector3::down());
    // A zero vector has no direction to look along; the result is the identity rather than NaN.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());

    const Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Slerp(a, b, 0.5f).eulerAngles().y, 45.0f, EPS);
    EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b) << "t is limited to 0..1";
    // Without the limit, t = 2 carries on past b: twice the 90 degrees is 180.
    EXPECT_NEAR(Quaternion::SlerpUnclamped(a, b, 2.0f).eulerAngles().y, 180.0f, 1e-3f);
    // At the midpoint Lerp and Slerp agree by symmetry, which is why the same 45 is expected here.
    EXPECT_NEAR(Quaternion::Lerp(a, b, 0.5f).eulerAngles().y, 45.0f, EPS);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Inverse(b) * b, Quaternion::identity());
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 30, 0));
    ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::right()) * Vector3::up(),
               Vector3::right());
    // Opposite vectors have a zero cross product and so no unique axis. Any half turn about a
    // perpendicular will do, so only where the vector lands is checked.
    ExpectNear(Quaternion::FromToRotation(Vector3::up(), Vector3::down()) * Vector3::up(),
               Vector3::down());
}

TEST(Vector3Test, Operations) {
    // Fixes the handedness of the cross product: right x up is forward, and swapping the operands
    // would flip the sign.
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::forward()), 90.0f);
    // The third argument is the axis the sign refers to; seen about up, forward to right counts as
    // positive.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()),
                    90.0f);
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
    EXPECT_EQ(Vector3(3, 4, 0).normalized(), Vector3(0.6f, 0.8f, 0));
    // The length is zero, so dividing by it has to be avoided; the vector stays zero.
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3::up()), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 10, 0), 2), Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
}

TEST(Matrix4x4Test, TrsAndInverse) {
    const Matrix4x4 m =
        Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), the quarter turn makes
    // it (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    ExpectNear(m.MultiplyPoint3x4(Vector3::forward()), Vector3(3, 2, 3));
    // A direction takes scale and rotation but no translation, so it stops at (2, 0, 0).
    ExpectNear(m.MultiplyVector(Vector3::forward()), Vector3(2, 0, 0));
    ExpectNear(m.inverse().MultiplyPoint(Vector3(3, 2, 3)), Vector3::forward());
    // 2 * 2 * 2 from the scale; rotation and translation leave the determinant alone.
    EXPECT_NEAR(m.determinant(), 8.0f, EPS);
    EXPECT_FLOAT_EQ(Matrix4x4::zero().inverse()(0, 0), 0.0f) << "a singular matrix gives zero";
}

}  // namespace
