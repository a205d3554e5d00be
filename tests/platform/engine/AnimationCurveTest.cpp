/*
 * Checks animation curves from their arithmetic up to their use as component fields. The curve's
 * values are compared with an independent cubic formula, then with worked results outside the keys
 * and for awkward key sets. The codec tests read curves from JSON and make sure that bad input
 * leaves the target alone. The last test copies a component through the engine and checks that the
 * two do not share a curve.
 */
#include "EngineTestSupport.h"

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/AnimationCurveCodec.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

using namespace Engine;

namespace {

// Cubic Hermite between two keys, in double precision.
double Hermite(const Keyframe& a, const Keyframe& b, double t) {
    // The two times must differ, since dt is divided by below.
    const double dt = b.time - a.time;
    const double s = (t - a.time) / dt;
    const double s2 = s * s;
    const double s3 = s2 * s;
    // Tangents are slopes per unit of time, while s runs from 0 to 1, so they are scaled by dt.
    // Between the first two keys of the test below, s = 0.5 gives 0.125 * 2 + 0.5 * 1 + 0.125 * 1
    // = 0.875.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * dt * b.inTangent;
}

TEST(AnimationCurve, IsCubicBetweenKeysAndExactAtThem) {
    const std::vector<Keyframe> keys = {{0, 0, 0, 2}, {1, 1, -1, 0.5f}, {3, -2, 1, 1}};
    const AnimationCurve curve(keys);
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        EXPECT_FLOAT_EQ(curve.Evaluate(keys[k].time), keys[k].value);
        for (double f : {0.1, 0.25, 0.5, 0.9}) {
            const double t = keys[k].time + f * (keys[k + 1].time - keys[k].time);
            // Evaluate works with floats and the reference with doubles, hence the tolerance.
            EXPECT_NEAR(curve.Evaluate(static_cast<float>(t)), Hermite(keys[k], keys[k + 1], t),
                        1e-5)
                << "t = " << t;
        }
    }
    // The loop checks the key that starts each segment, so the last key is left to be checked
    // here.
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), -2.0f);
}

TEST(AnimationCurve, KeysAreKeptInTimeOrder) {
    AnimationCurve curve({{1, 10, 0, 0}, {0, 0, 0, 0}});
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    // AddKey returns the index at which the key lands: 0.5 falls between 0 and 1, so it becomes
    // key 1.
    EXPECT_EQ(curve.AddKey({0.5f, 3, 0, 0}), 1);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.0f);
}

struct WrapCase {
    const char* name;
    CurveWrapMode pre;
    CurveWrapMode post;
    float time;
    float expected;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimationCurveWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(AnimationCurveWrap, OutsideItsKeys) {
    const WrapCase& c = GetParam();
    // A straight line from (1, 0) to (3, 4).
    AnimationCurve curve = AnimationCurve::Linear(1, 0, 3, 4);
    curve.SetPreWrapMode(c.pre);
    curve.SetPostWrapMode(c.post);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
}

// The line rises by 2 per unit of time over a span of 2. Looping takes 3.5 to 1.5, value 1, and
// 0.5 to 2.5, value 3. Ping-pong reflects at the ends: 3.5 goes back to 2.5, value 3, and 0.5 to
// 1.5, value 1. At 5.5 it has run back to the start at 5 and is rising again, so it stands at 1.5,
// value 1.
INSTANTIATE_TEST_SUITE_P(
    Curves, AnimationCurveWrap,
    ::testing::Values(
        WrapCase{"clamp before", CurveWrapMode::Clamp, CurveWrapMode::Loop, -5, 0},
        WrapCase{"clamp after", CurveWrapMode::Loop, CurveWrapMode::Clamp, 9, 4},
        WrapCase{"loop after", CurveWrapMode::Clamp, CurveWrapMode::Loop, 3.5f, 1},
        WrapCase{"loop before", CurveWrapMode::Loop, CurveWrapMode::Clamp, 0.5f, 3},
        WrapCase{"ping-pong after", CurveWrapMode::Clamp, CurveWrapMode::PingPong, 3.5f, 3},
        WrapCase{"ping-pong twice over", CurveWrapMode::Clamp, CurveWrapMode::PingPong, 5.5f, 1},
        WrapCase{"ping-pong before", CurveWrapMode::PingPong, CurveWrapMode::Clamp, 0.5f, 1}));

TEST(AnimationCurve, FewKeysEqualTimesAndStepsGiveFiniteValues) {
    // A curve without keys is 0 everywhere, and one with a single key has that key's value at any
    // time.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve({{2, 7, 0, 0}}).Evaluate(-100.0f), 7.0f);
    // Two keys at one time make a jump with no span to divide by: earlier times give the first
    // value, the time itself the second.
    const AnimationCurve same({{1, 2, 0, 0}, {1, 5, 0, 0}});
    EXPECT_EQ(same.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(same.Evaluate(1.0f), 5.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve stepped({{0, 1, 0, inf}, {1, 3, 0, 0}});
    EXPECT_EQ(stepped.Evaluate(0.7f), 1.0f) << "an infinite tangent holds the value";
    EXPECT_EQ(stepped.Evaluate(1.0f), 3.0f);
}

// A key is a list of time, value and optional tangents, or an object with named members; tangents
// left out are 0. The key at time 0 comes second in the text but first in the curve, so reading
// also sorts.
TEST(AnimationCurveCodec, ReadsKeysInEitherFormAndWrapModesByNameOrNumber) {
    FieldContext ctx("test");
    AnimationCurve curve;
    const auto in = nlohmann::json::parse(R"({"keys": [[1, 1], {"time": 0, "value": 0.5,
        "outTangent": 2}, [2, 0, 1, -1]], "preWrapMode": "Loop", "postWrapMode": 2})");
    ASSERT_TRUE(FieldCodec<AnimationCurve>::Read(in, curve, ctx));
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys()[0], (Keyframe{0, 0.5f, 0, 2}));
    EXPECT_EQ(curve.keys()[1], (Keyframe{1, 1, 0, 0}));
    EXPECT_EQ(curve.keys()[2], (Keyframe{2, 0, 1, -1}));
    EXPECT_EQ(curve.preWrapMode(), CurveWrapMode::Loop);
    EXPECT_EQ(curve.postWrapMode(), CurveWrapMode::PingPong);

    ASSERT_TRUE(
        FieldCodec<AnimationCurve>::Read(nlohmann::json::parse("[[0, 0], [1, 1]]"), curve, ctx));
    EXPECT_EQ(curve.length(), 2);
    // The curve still had PingPong from the read before, so Clamp shows that the old wrap mode is
    // not carried over.
    EXPECT_EQ(curve.postWrapMode(), CurveWrapMode::Clamp) << "a bare list is a new curve";
}

TEST(AnimationCurveCodec, ABadCurveIsLoggedAndLeavesTheFieldAsItWas) {
    FieldContext ctx("test");
    auto curve = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 1, 1));
    // Holds a second reference, so the comparison below is of pointers: a failed read must leave
    // the very same curve in the field.
    const std::shared_ptr<AnimationCurve> before = curve;
    // Each text is wrong in one way: a key without a value, a value that is no number, keys that
    // are no list, a plain string, an unknown mode name, an unknown mode number and an unknown
    // member.
    for (const char* text : {R"({"keys": [[0]]})", R"({"keys": [[0, "a"]]})", R"({"keys": 3})",
                             R"("curve")", R"({"keys": [], "postWrapMode": "Bounce"})",
                             R"({"keys": [], "preWrapMode": 7})", R"({"wrap": 1})"}) {
        Platform::LogCapture log;
        EXPECT_FALSE(FieldCodec<std::shared_ptr<AnimationCurve>>::Read(nlohmann::json::parse(text),
                                                                       curve, ctx))
            << text;
        EXPECT_EQ(curve, before) << text;
        EXPECT_FALSE(log.Lines().empty()) << text;
    }
    // Null is valid input, unlike the texts above: the read succeeds and clears the pointer.
    ASSERT_TRUE(FieldCodec<std::shared_ptr<AnimationCurve>>::Read(nullptr, curve, ctx));
    EXPECT_EQ(curve, nullptr) << "null is no curve";
}

// A component holding a shared curve, as the toolkit's components do.
class CurveHolder : public Component {
public:
    static void RegisterType() {
        ComponentRegistry::Register<CurveHolder>("Test.CurveHolder")
            .Field("m_curve", &CurveHolder::m_curve);
    }
    std::shared_ptr<AnimationCurve> m_curve;
};

// Built during static initialisation, which hands over the registration function before the tests
// create a CurveHolder.
const ComponentRegistrar s_registrar(&CurveHolder::RegisterType);

class AnimationCurveCopyTest : public EngineTest::EngineFixture {};

TEST_F(AnimationCurveCopyTest, ACopiedComponentGetsACurveOfItsOwn) {
    auto* original = GameObject::Create("Original")->AddComponent<CurveHolder>();
    original->m_curve = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 1, 1));
    auto* copy = GameObject::Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_curve, nullptr);
    // This compares the pointers and the next check the contents: the copy needs an equal curve in
    // an object of its own.
    EXPECT_NE(copy->m_curve, original->m_curve);
    EXPECT_EQ(*copy->m_curve, *original->m_curve);
    // Emptying the copy's curve would also empty the original's if the two were shared; the
    // original must keep its two keys.
    copy->m_curve->SetKeys({});
    EXPECT_EQ(original->m_curve->length(), 2);
}

}  // namespace
