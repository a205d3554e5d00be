/*
 * Checks the easing functions of ZBEase against a second, double-precision set of the same
 * formulas. One table ties each type number to its name and function, and the parameterized tests
 * run over its rows: the lookup by type must give the same bits as the direct call, values must
 * lie near the reference, and the ends must come out at 0 and 1. The plain tests after them cover
 * what a table row can't express: the numbering itself, exact constants, type values outside the
 * table, overshoot, bounce breakpoints, input outside 0 to 1, and functions made from an animation
 * curve.
 */
#include "gameplay/motion/ZBEase.h"
#include "platform/engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using ZBGameplay::ZBEase;
using Type = ZBEase::Type;

namespace {

// The formulas again, in double precision, over the same constants.
constexpr double PI = static_cast<double>(3.14159265f);
// Each constant is rounded to float first and then widened, so the reference carries the same
// rounding as single-precision code. What remains between the two is the rounding of the
// arithmetic.
constexpr double C1 = static_cast<double>(1.70158f);
constexpr double C3 = static_cast<double>(1.70158f + 1.0f);
// The product is formed in float before the cast; multiplying in double would give a slightly
// different constant.
constexpr double C2 = static_cast<double>(1.70158f * 1.525f);
constexpr double C4 = static_cast<double>((2.0f * 3.14159265f) / 3.0f);
constexpr double C5 = 1.3962635;
constexpr double N1 = 7.5625;
constexpr double D1 = 2.75;

// Four parabolas that meet at height 1. At x = 1/2.75 the first gives 7.5625 / 2.75² = 1, and the
// second gives 7.5625 * (0.5/2.75)² + 0.75 = 0.25 + 0.75 = 1. The tests run from the lowest
// breakpoint up, so their order matters.
double OutBounce(double x) {
    if (x < 1 / D1) return N1 * x * x;
    if (x < 2 / D1) return N1 * (x - 1.5 / D1) * (x - 1.5 / D1) + 0.75;
    if (x < 2.5 / D1) return N1 * (x - 2.25 / D1) * (x - 2.25 / D1) + 0.9375;
    return N1 * (x - 2.625 / D1) * (x - 2.625 / D1) + 0.984375;
}

// Expected value for one type at x. The second halves of the power curves use b, which falls from
// 1 at x = 0.5 to 0 at x = 1: IN_OUT_QUAD at 0.75 has b = 0.5 and gives 1 - 0.25 / 2 = 0.875.
double Reference(Type type, double x) {
    const double b = 2 - 2 * x;
    switch (type) {
        case Type::LINEAR:
            return x;
        case Type::IN_SINE:
            return 1 - std::cos(x * PI / 2);
        case Type::OUT_SINE:
            return std::sin(x * PI / 2);
        case Type::IN_OUT_SINE:
            return -(std::cos(PI * x) - 1) / 2;
        case Type::IN_BACK:
            return C3 * x * x * x - C1 * x * x;
        case Type::OUT_BACK:
            return 1 + C3 * std::pow(x - 1, 3) + C1 * std::pow(x - 1, 2);
        case Type::IN_OUT_BACK:
            return x < 0.5 ? std::pow(2 * x, 2) * ((C2 + 1) * 2 * x - C2) / 2
                           : (std::pow(2 * x - 2, 2) * ((C2 + 1) * (x * 2 - 2) + C2) + 2) / 2;
        case Type::IN_QUAD:
            return x * x;
        case Type::OUT_QUAD:
            return 1 - (1 - x) * (1 - x);
        case Type::IN_OUT_QUAD:
            return x < 0.5 ? 2 * x * x : 1 - std::pow(b, 2) / 2;
        case Type::IN_CUBIC:
            return std::pow(x, 3);
        case Type::OUT_CUBIC:
            return 1 - std::pow(1 - x, 3);
        case Type::IN_OUT_CUBIC:
            return x < 0.5 ? 4 * std::pow(x, 3) : 1 - std::pow(b, 3) / 2;
        case Type::IN_QUART:
            return std::pow(x, 4);
        case Type::OUT_QUART:
            return 1 - std::pow(1 - x, 4);
        case Type::IN_OUT_QUART:
            return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(b, 4) / 2;
        case Type::IN_QUINT:
            return std::pow(x, 5);
        case Type::OUT_QUINT:
            return 1 - std::pow(1 - x, 5);
        case Type::IN_OUT_QUINT:
            return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(b, 5) / 2;
        case Type::IN_EXPO:
            // Without the special case x = 0 would give 2^-10, about 0.00098, rather than 0.
            return x == 0 ? 0 : std::pow(2, 10 * x - 10);
        case Type::OUT_EXPO:
            return x == 1 ? 1 : 1 - std::pow(2, -10 * x);
        case Type::IN_OUT_EXPO:
            if (x == 0 || x == 1) return x;
            return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
        case Type::IN_CIRC:
            return 1 - std::sqrt(1 - x * x);
        case Type::OUT_CIRC:
            return std::sqrt(1 - std::pow(x - 1, 2));
        case Type::IN_OUT_CIRC:
            return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2
                           : (std::sqrt(1 - std::pow(b, 2)) + 1) / 2;
        case Type::IN_ELASTIC:
            // The bare formula misses zero at the start: at x = 0 it gives -(2^-10) * sin(150°),
            // about -0.0005.
            if (x == 0 || x == 1) return x;
            return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * C4);
        case Type::OUT_ELASTIC:
            if (x == 0 || x == 1) return x;
            return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * C4) + 1;
        case Type::IN_OUT_ELASTIC:
            if (x == 0 || x == 1) return x;
            return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * C5)) / 2
                           : std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * C5) / 2 + 1;
        case Type::IN_BOUNCE:
            // The in-bounce is the out-bounce turned by half a turn, so both share one set of
            // arcs.
            return 1 - OutBounce(1 - x);
        case Type::OUT_BOUNCE:
            return OutBounce(x);
        case Type::IN_OUT_BOUNCE:
            // Each half is a bounce squeezed to half width and height; at x = 0.5 the second half
            // starts from (1 + 0) / 2 = 0.5.
            return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
    }
    // Reached only by a type that no case names, since each case returns.
    return x;
}

// One row of the table: the function is called directly and serves as the expected answer for the
// lookup by type.
struct EaseCase {
    Type type;
    const char* name;
    float (*function)(float);
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures; otherwise it
// would dump the bytes of the struct.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<EaseCase>& Cases() {
    // Row order is part of the check: a row's index must equal the number of its type, so a new
    // type goes in at its own number. The static is built at the first call, so it is ready
    // whenever the parameter generator asks for it.
    static const std::vector<EaseCase> cases = {
        {Type::LINEAR, "LINEAR", &ZBEase::Linear},
        {Type::IN_SINE, "IN_SINE", &ZBEase::EaseInSine},
        {Type::OUT_SINE, "OUT_SINE", &ZBEase::EaseOutSine},
        {Type::IN_OUT_SINE, "IN_OUT_SINE", &ZBEase::EaseInOutSine},
        {Type::IN_BACK, "IN_BACK", &ZBEase::EaseInBack},
        {Type::OUT_BACK, "OUT_BACK", &ZBEase::EaseOutBack},
        {Type::IN_OUT_BACK, "IN_OUT_BACK", &ZBEase::EaseInOutBack},
        {Type::IN_QUAD, "IN_QUAD", &ZBEase::EaseInQuad},
        {Type::OUT_QUAD, "OUT_QUAD", &ZBEase::EaseOutQuad},
        {Type::IN_OUT_QUAD, "IN_OUT_QUAD", &ZBEase::EaseInOutQuad},
        {Type::IN_CUBIC, "IN_CUBIC", &ZBEase::EaseInCubic},
        {Type::OUT_CUBIC, "OUT_CUBIC", &ZBEase::EaseOutCubic},
        {Type::IN_OUT_CUBIC, "IN_OUT_CUBIC", &ZBEase::EaseInOutCubic},
        {Type::IN_QUART, "IN_QUART", &ZBEase::EaseInQuart},
        {Type::OUT_QUART, "OUT_QUART", &ZBEase::EaseOutQuart},
        {Type::IN_OUT_QUART, "IN_OUT_QUART", &ZBEase::EaseInOutQuart},
        {Type::IN_QUINT, "IN_QUINT", &ZBEase::EaseInQuint},
        {Type::OUT_QUINT, "OUT_QUINT", &ZBEase::EaseOutQuint},
        {Type::IN_OUT_QUINT, "IN_OUT_QUINT", &ZBEase::EaseInOutQuint},
        {Type::IN_EXPO, "IN_EXPO", &ZBEase::EaseInExpo},
        {Type::OUT_EXPO, "OUT_EXPO", &ZBEase::EaseOutExpo},
        {Type::IN_OUT_EXPO, "IN_OUT_EXPO", &ZBEase::EaseInOutExpo},
        {Type::IN_CIRC, "IN_CIRC", &ZBEase::EaseInCirc},
        {Type::OUT_CIRC, "OUT_CIRC", &ZBEase::EaseOutCirc},
        {Type::IN_OUT_CIRC, "IN_OUT_CIRC", &ZBEase::EaseInOutCirc},
        {Type::IN_ELASTIC, "IN_ELASTIC", &ZBEase::EaseInElastic},
        {Type::OUT_ELASTIC, "OUT_ELASTIC", &ZBEase::EaseOutElastic},
        {Type::IN_OUT_ELASTIC, "IN_OUT_ELASTIC", &ZBEase::EaseInOutElastic},
        {Type::IN_BOUNCE, "IN_BOUNCE", &ZBEase::EaseInBounce},
        {Type::OUT_BOUNCE, "OUT_BOUNCE", &ZBEase::EaseOutBounce},
        {Type::IN_OUT_BOUNCE, "IN_OUT_BOUNCE", &ZBEase::EaseInOutBounce},
    };
    return cases;
}

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, GetEaseGivesTheFunctionOfItsType) {
    const EaseCase& c = GetParam();
    const ZBEase::EaseFunction f = ZBEase::GetEase(c.type);
    // An assertion that ends the test, because the loop below calls f.
    ASSERT_TRUE(f);
    // Bits are compared because 1.3 makes the circular formulas take the root of a negative
    // number, and a NaN never equals itself under EXPECT_EQ.
    for (float x : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f, 1.3f})
        EXPECT_EQ(std::bit_cast<std::uint32_t>(f(x)), std::bit_cast<std::uint32_t>(c.function(x)))
            << "x = " << x;
}

TEST_P(EaseTable, MatchesItsFormulaInDoublePrecision) {
    const EaseCase& c = GetParam();
    // Both halves, the quarters, bounce breakpoints and points near the ends.
    const float points[] = {0.0f,  0.01f, 0.1f, 0.2f,    0.25f, 0.3f,  0.3636f, 0.37f,
                            0.42f, 0.49f, 0.5f, 0.51f,   0.58f, 0.6f,  0.7272f, 0.73f,
                            0.75f, 0.8f,  0.9f, 0.9090f, 0.91f, 0.95f, 0.99f,   1.0f};
    for (float x : points) {
        // Widening x to double is exact, so both sides see the same input. The tolerance is about
        // eight float steps at 1.
        EXPECT_NEAR(c.function(x), Reference(c.type, x), 1e-6) << "x = " << x;
    }
}

TEST_P(EaseTable, IsExactlyZeroAtZeroAndOneAtOneUpToTheLastBit) {
    const EaseCase& c = GetParam();
    // Zero must be exact, while the check at 1 allows GoogleTest's four units in the last place.
    EXPECT_EQ(c.function(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.function(1.0f), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Ease, EaseTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EaseCase>& info) {
                             // The name becomes the end of the test name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(ZBEase, TypeNumbersFollowTheTable) {
    // Scene data and callers store the numbers.
    for (std::size_t i = 0; i < Cases().size(); ++i)
        EXPECT_EQ(static_cast<int>(Cases()[i].type), static_cast<int>(i)) << Cases()[i].name;
    // The loop alone would still pass if rows were dropped from the end.
    EXPECT_EQ(Cases().size(), 31u);
}

TEST(ZBEase, ExpoAndElasticAreExactAtTheirEndsAndExpoAtItsMiddle) {
    for (auto f : {&ZBEase::EaseInExpo, &ZBEase::EaseOutExpo, &ZBEase::EaseInOutExpo,
                   &ZBEase::EaseInElastic, &ZBEase::EaseOutElastic, &ZBEase::EaseInOutElastic}) {
        EXPECT_EQ(f(0.0f), 0.0f);
        EXPECT_EQ(f(1.0f), 1.0f);
    }
    // Powers of two are exact in float: 1 - 2^-5 = 0.96875, and 2^-5 = 0.03125 below.
    EXPECT_EQ(ZBEase::GetEase(Type::OUT_EXPO)(0.5f), 0.96875f);
    EXPECT_EQ(ZBEase::GetEase(Type::IN_EXPO)(0.5f), 0.03125f);
}

TEST(ZBEase, ConstantsAreTheSinglePrecisionOnes) {
    EXPECT_EQ(ZBEase::IN_BACK_C1, 1.70158f);
    EXPECT_EQ(ZBEase::IN_BACK_C3, 2.70158f);
    EXPECT_EQ(ZBEase::IN_OUT_BACK_C2, 2.5949094f);
    EXPECT_EQ(ZBEase::OUT_BOUNCE_N1, 7.5625f);
    EXPECT_EQ(ZBEase::OUT_BOUNCE_D1, 2.75f);
    // c5 is formed as 2π/4.5 in single precision, one step above the nearest float.
    EXPECT_EQ((2.0f * 3.14159265f) / 4.5f, 1.3962635f);
    // Shows that the two literals are different floats, so the check above can tell them apart.
    EXPECT_NE(1.3962635f, 1.3962634f);
}

TEST(ZBEase, ValuesOutsideTheTableGiveLinear) {
    // One below the first number, one past the last (30), and one far outside.
    for (int value : {-1, 31, 1000}) {
        const ZBEase::EaseFunction f = ZBEase::GetEase(static_cast<Type>(value));
        for (float x : {-0.5f, 0.3f, 2.0f})
            EXPECT_EQ(f(x), x) << value;
    }
}

TEST(ZBEase, BackOvershootsAndElasticSwingsBothWays) {
    // 1 - 2.70158 * 0.42³ + 1.70158 * 0.42² is about 1.1, near the peak; EaseInBack mirrors it at
    // 0.42.
    EXPECT_NEAR(ZBEase::EaseOutBack(0.58f), 1.1f, 0.005f);
    EXPECT_NEAR(ZBEase::EaseInBack(0.42f), -0.1f, 0.005f);
    // Starting from 0 and 1, these move only when a value leaves that range. They gather the
    // extremes of the three elastic curves together.
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 1; i < 100; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        for (auto f :
             {&ZBEase::EaseInElastic, &ZBEase::EaseOutElastic, &ZBEase::EaseInOutElastic}) {
            low = std::min(low, f(x));
            high = std::max(high, f(x));
        }
        EXPECT_LE(ZBEase::EaseOutBack(x), 1.11f);
    }
    EXPECT_LT(low, -0.01f);
    EXPECT_GT(high, 1.01f);
}

TEST(ZBEase, BounceIsContinuousAtItsBreakpoints) {
    for (double breakpoint : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
        // The neighbours of the rounded breakpoint lie on either side of the true one, so the two
        // calls use different arcs.
        const float below = std::nextafter(static_cast<float>(breakpoint), 0.0f);
        const float above = std::nextafter(static_cast<float>(breakpoint), 1.0f);
        EXPECT_NEAR(ZBEase::EaseOutBounce(below), ZBEase::EaseOutBounce(above), 1e-5f)
            << breakpoint;
    }
    // The third breakpoint is compared in double: 0.9090909f lies below 2.5/2.75
    // in double precision, so it still takes the third arc.
    const float third = 0.9090909f;
    ASSERT_LT(static_cast<double>(third), 2.5 / 2.75);
    // Both arcs come close to 1 here, so only an exact comparison tells which was taken. The
    // expected value is therefore computed in float, with the operations in this order.
    EXPECT_EQ(ZBEase::EaseOutBounce(third),
              7.5625f * (third - 2.25f / 2.75f) * (third - 2.25f / 2.75f) + 0.9375f);
}

TEST(ZBEase, OutsideZeroToOneTheFormulasGoOn) {
    // 1 - 1.2² is negative, so the square root gives NaN instead of a clamped value.
    EXPECT_TRUE(std::isnan(ZBEase::EaseInCirc(1.2f)));
    EXPECT_FLOAT_EQ(ZBEase::EaseInQuad(2.0f), 4.0f);
    EXPECT_FLOAT_EQ(ZBEase::Linear(-3.0f), -3.0f);
}

TEST(ZBEase, NoCurveGivesLinear) {
    // The typed empty pointer selects the overload that takes a curve.
    const ZBEase::EaseFunction f = ZBEase::GetEase(std::shared_ptr<const Engine::AnimationCurve>());
    for (float x : {-1.0f, 0.25f, 3.0f})
        EXPECT_EQ(f(x), x);
}

TEST(ZBEase, ACurveIsEvaluatedSharedAndOutlivesItsOwner) {
    auto curve =
        std::make_shared<Engine::AnimationCurve>(Engine::AnimationCurve::Linear(0, 0, 1, 2));
    // The function shares the curve with this test, which the edits and the reset below rely on.
    const ZBEase::EaseFunction f = ZBEase::GetEase(curve);
    EXPECT_FLOAT_EQ(f(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(f(3.0f), 2.0f) << "the curve's own clamping outside its keys";

    curve->SetKeys({{0, 0, 0, 0}, {1, 5, 0, 0}});
    EXPECT_FLOAT_EQ(f(1.0f), 5.0f) << "edits show in functions already made";
    // Ping-pong runs back after the last key, so time 1.5 reads the curve at 2 - 1.5 = 0.5.
    curve->SetPostWrapMode(Engine::CurveWrapMode::PingPong);
    EXPECT_FLOAT_EQ(f(1.5f), curve->Evaluate(0.5f));

    // Drops the test's own reference; from here on only f can reach the curve.
    curve.reset();
    EXPECT_FLOAT_EQ(f(1.0f), 5.0f) << "the function keeps the curve alive";
}

}  // namespace
