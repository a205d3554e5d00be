/*
 * Checks how a Bezier spline evaluates, measures, searches and edits its control points, and how a
 * placer on the same object turns the curve into spawned children. A test either builds a Spline
 * from a JSON text of fields or adds one with no fields, which gives four default points from x =
 * 1 to x = 4. End points sit at control points 0, 3, 6 and so on, with two handles between
 * neighbours and one mode per end point. The placer tests must also step a frame, because the
 * objects appear only then.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplinePlacer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using GameplayTest::Build;
using ZBGameplay::Spline;
using ZBGameplay::SplinePlacer;
using Mode = ZBGameplay::Spline::BezierControlPointMode;
using ::testing::ElementsAre;

namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Points evenly spaced along x: every curve's parameter is then its length.
std::string AlongX(std::initializer_list<float> xs) {
    // The text has size 1 only while it is the lone opening bracket, so the size tells the first
    // point, which takes no comma, from the later ones. Two values, 0 and 1, give [[0.000000, 0,
    // 0], [1.000000, 0, 0]].
    std::string out = "[";
    for (float x : xs)
        out += (out.size() > 1 ? ", [" : "[") + std::to_string(x) + ", 0, 0]";
    return out + "]";
}

class SplineTest : public GameplayTest::GameplayFixture {};

struct PointCase {
    const char* name;
    std::string points;
    // True makes t a share of the whole length; false gives every curve an equal part of t,
    // however long it is.
    bool distributed;
    float t;
    Vector3 expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PointCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.name;
}

class SplinePoints : public SplineTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(SplinePoints, EvaluatesAtTheRightCurveAndParameter) {
    const PointCase& c = GetParam();
    Spline& spline = Build<Spline>(
        "Spline", "{\"m_points\": " + c.points + ", \"m_modes\": [0, 0, 0], " +
                      "\"m_distributedEvaluation\": " + (c.distributed ? "true" : "false") + "}");
    const Vector3 p = spline.GetPoint(c.t);
    // The tolerance takes up float error and the six decimals AlongX writes, such as 0.333333 for
    // a third.
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
}

const std::string SEVEN = "[[0,0,0],[1,0,0],[1,1,0],[2,1,0],[3,1,0],[3,0,0],[4,0,0]]";
// A curve of length 1, then one of length 3.
const std::string SHORT_LONG = AlongX({0, 1.0f / 3, 2.0f / 3, 1, 2, 3, 4});

// In SHORT_LONG the curves take 1/4 and 3/4 of the length. By length, t = 0.625 is (0.625 - 0.25)
// / 0.75 = 0.5 of the way through the second curve, which runs from x = 1 to x = 4, hence 2.5. By
// parameter the same two curves meet at t = 0.5 instead of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Splines, SplinePoints,
    ::testing::Values(
        PointCase{"one curve at 1 is the last point", AlongX({0, 1, 2, 3}), false, 1.0f, {3, 0, 0}},
        PointCase{
            "one curve past 1 is the last point", AlongX({0, 1, 2, 3}), false, 2.0f, {3, 0, 0}},
        PointCase{
            "one curve below 0 is the first point", AlongX({0, 1, 2, 3}), false, -1.0f, {0, 0, 0}},
        PointCase{"two curves at one half start the second", SEVEN, false, 0.5f, {2, 1, 0}},
        PointCase{"two curves at 1", SEVEN, false, 1.0f, {4, 0, 0}},
        PointCase{
            "by length: the short curve ends a quarter in", SHORT_LONG, true, 0.25f, {1, 0, 0}},
        PointCase{
            "by length: the middle of the long curve", SHORT_LONG, true, 0.625f, {2.5f, 0, 0}},
        PointCase{
            "by parameter: the short curve ends half way", SHORT_LONG, false, 0.5f, {1, 0, 0}},
        PointCase{"by length at 1", SHORT_LONG, true, 1.0f, {4, 0, 0}},
        PointCase{"by length at 0", SHORT_LONG, true, 0.0f, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PointCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in a test name and wants each
        // name once per suite, so two case names must still differ after the replacement. The cast
        // is needed because isalnum is undefined for a negative char.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(SplineTest, CountsAndTheResetLine) {
    Spline& spline = *GameObject::Create("Spline")->AddComponent<Spline>();
    // With no fields set the points are x = 1, 2, 3 and 4: one curve of length 3, which therefore
    // holds the whole share of 1.
    EXPECT_EQ(spline.ControlPointCount(), 4);
    EXPECT_EQ(spline.CurveCount(), 1);
    EXPECT_EQ(spline.GetControlPoint(0), Vector3(1, 0, 0));
    EXPECT_EQ(spline.GetControlPoint(3), Vector3(4, 0, 0));
    EXPECT_NEAR(spline.GetLengthApproximately(0, 1), 3.0f, 1e-4f);
    EXPECT_THAT(spline.SegmentDistribution(), ElementsAre(1.0f));
    EXPECT_EQ(spline.GetControlPointMode(0), Mode::Free);
    EXPECT_EQ(spline.GetControlPointMode(3), Mode::Free);
}

TEST_F(SplineTest, LengthIsTheSameEitherWayRoundAndZeroOverNoSpan) {
    Spline& spline = Build<Spline>("Spline", "{\"m_points\": " + SEVEN + "}");
    EXPECT_EQ(spline.GetLengthApproximately(0.8f, 0.2f), spline.GetLengthApproximately(0.2f, 0.8f));
    EXPECT_EQ(spline.GetLengthApproximately(0.5f, 0.5f), 0.0f);
    EXPECT_GT(spline.GetLengthApproximately(0, 1, 1000), spline.GetLengthApproximately(0, 1, 5))
        << "more chords follow the curve more closely";
    // A span of a few float steps still ends.
    const float lo = 0.7f;
    // Near 0.7 neighbouring floats are about 6e-8 apart, so this span is about 1.2e-7 and a
    // thousandth of it is about 1.2e-10. Adding so little to 0.7 gives 0.7 again, and a loop that
    // advanced that way would never reach the end.
    const float hi = std::nextafter(std::nextafter(lo, 1.0f), 1.0f);
    EXPECT_LT(spline.GetLengthApproximately(lo, hi, 1000), 1e-4f);
}

TEST_F(SplineTest, ClosestPointSamplesBelowOne) {
    Spline& spline = *GameObject::Create("Spline")->AddComponent<Spline>();
    // Starts far outside 0 to 1, so the check below proves that the call overwrites t and does not
    // use it as a starting guess.
    float t = 5.0f;
    EXPECT_EQ(spline.FindClosestPoint(Vector3(-3, 2, 0), t), Vector3(1, 0, 0));
    EXPECT_EQ(t, 0.0f);
    // x = 2.35 lies at t = 0.45: every 0.2 the nearest sample is 0.4.
    spline.FindClosestPoint(Vector3(2.35f, 1, 0), t, 0);
    // The samples at t = 0.4 and 0.6 lie at x = 2.2 and 2.8, which are 0.15 and 0.45 away along x,
    // so 0.4 wins.
    EXPECT_FLOAT_EQ(t, 0.4f);
    spline.FindClosestPoint(Vector3(2.35f, 1, 0), t);
    EXPECT_NEAR(t, 0.45f, 0.011f);
    // The end at x = 4 would be nearest, but the samples are 0, 0.2, 0.4, 0.6 and 0.8.
    spline.FindClosestPoint(Vector3(9, 0, 0), t, 0);
    EXPECT_FLOAT_EQ(t, 0.8f) << "1 itself is never sampled";
}

TEST_F(SplineTest, VelocityIsTheDerivativeWhereverTheObjectStands) {
    Spline& spline = *GameObject::Create("Spline")->AddComponent<Spline>();
    spline.transform().SetPosition(Vector3(5, 0, 0));
    spline.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The Reset line's evenly spaced points: a constant derivative of 3 along x.
    EXPECT_EQ(spline.GetVelocity(0.5f), Vector3(3, 0, 0));
    // A velocity is only turned, here to (0, 0, -3); the object's position must not enter. A point
    // takes both, so the start lands on (5, 0, -1).
    EXPECT_EQ(spline.GetWorldVelocity(0.5f), Quaternion::Euler(0, 90, 0) * Vector3(3, 0, 0));
    EXPECT_EQ(spline.GetWorldPoint(0.0f),
              Vector3(5, 0, 0) + Quaternion::Euler(0, 90, 0) * Vector3(1, 0, 0));
    EXPECT_EQ(spline.GetPoint(0.0f), Vector3(1, 0, 0)) << "a local spline gives local points";
}

TEST_F(SplineTest, MovingAnEndPointCarriesItsHandles) {
    Spline& open = Build<Spline>("Open", "{\"m_points\": " + SEVEN + "}");
    open.SetControlPoint(3, Vector3(2, 3, 0));  // moved by (0, 2, 0)
    EXPECT_EQ(open.GetControlPoint(2), Vector3(1, 3, 0));
    EXPECT_EQ(open.GetControlPoint(4), Vector3(3, 3, 0));
    open.SetControlPoint(6, Vector3(4, 1, 0));
    // The last end point of an open spline has a handle on one side only, and that one moves by
    // the same (0, 1, 0).
    EXPECT_EQ(open.GetControlPoint(5), Vector3(3, 1, 0));

    Spline& loop = Build<Spline>("Loop", "{\"m_points\": " + SEVEN + ", \"m_loop\": true}");
    // In a loop the first and last end points act as one. Handles 1 and 5 both shift by (0, 0, 1),
    // while point 6 takes the new position of point 0 itself, although it was given as (4, 0, 0).
    loop.SetControlPoint(0, Vector3(0, 0, 1));
    EXPECT_EQ(loop.GetControlPoint(1), Vector3(1, 0, 1));
    EXPECT_EQ(loop.GetControlPoint(5), Vector3(3, 0, 1)) << "the last handle";
    EXPECT_EQ(loop.GetControlPoint(6), Vector3(0, 0, 1)) << "the last end point";
}

TEST_F(SplineTest, AlignedKeepsTheOppositeLengthAndMirroredReflects) {
    for (Mode mode : {Mode::Aligned, Mode::Mirrored}) {
        Spline& spline = Build<Spline>(
            "Spline", "{\"m_points\": [[0,0,0],[1,0,0],[2,1,0],[3,0,0],[5,0,0],[6,1,0],[7,0,0]]}");
        spline.SetControlPointMode(3, mode);
        // Measured after the mode is set, so that anything that call does to the handles is not
        // mistaken for an effect of the edit.
        const float length =
            Vector3::Distance(spline.GetControlPoint(3), spline.GetControlPoint(4));
        spline.SetControlPoint(2, Vector3(2, 2, 0));
        const Vector3 middle = spline.GetControlPoint(3);
        // The edited handle is now (-1, 2, 0) from the end point. Mirrored must put the other at
        // (1, -2, 0); Aligned gives it that direction but its own earlier length.
        const Vector3 edited = spline.GetControlPoint(2) - middle;
        const Vector3 opposite = spline.GetControlPoint(4) - middle;
        if (mode == Mode::Aligned) {
            EXPECT_NEAR(opposite.magnitude(), length, 1e-5f);
            EXPECT_EQ(opposite.normalized(), -edited.normalized());
        } else {
            EXPECT_EQ(opposite, -edited);
        }
        EXPECT_EQ(spline.GetControlPoint(2), Vector3(2, 2, 0)) << "the edited handle stays";
    }
}

TEST_F(SplineTest, AnInsertedEndPointTakesItsModeAtItsOwnPlace) {
    Spline& spline =
        Build<Spline>("Spline", "{\"m_points\": " + SEVEN + ", \"m_modes\": [0, 2, 1]}");
    // The index counts end points, not control points: 1 puts the new end point at control point 3
    // and adds its two handles, so 7 points become 10. The modes go from Free, Mirrored, Aligned
    // to Free, Aligned, Mirrored, Aligned.
    spline.AddPointAtIndex(1);
    ASSERT_EQ(spline.ControlPointCount(), 10);
    EXPECT_EQ(spline.GetControlPoint(3), Vector3(1, 0.5f, 0))
        << "halfway between end points 0 and 3";
    EXPECT_EQ(spline.GetControlPoint(2), Vector3(0, 0.5f, 0));
    EXPECT_EQ(spline.GetControlPoint(4), Vector3(2, 0.5f, 0));
    EXPECT_EQ(spline.GetControlPoint(6), Vector3(2, 1, 0)) << "the old end point moved along";
    EXPECT_EQ(spline.GetControlPointMode(0), Mode::Free);
    EXPECT_EQ(spline.GetControlPointMode(3), Mode::Aligned) << "a copy of the former last mode";
    EXPECT_EQ(spline.GetControlPointMode(6), Mode::Mirrored) << "kept by its own end point";
    EXPECT_EQ(spline.GetControlPointMode(9), Mode::Aligned);

    // The ten points have end points 0 to 3. Neither 0 nor 4 is accepted as a place to insert, and
    // both calls leave the count as it was.
    spline.AddPointAtIndex(0);
    spline.AddPointAtIndex(4);
    EXPECT_EQ(spline.ControlPointCount(), 10) << "outside the end points: nothing";
}

TEST_F(SplineTest, ByLengthTheBinarySearchFindsTheCurveALinearWalkWould) {
    std::string points = "[[0,0,0]";
    float x = 0.0f;
    for (int k = 0; k < 40; ++k) {
        // The remainder runs through 0, 2, 4, 1, 3, so short and long curves mix and the share of
        // a curve cannot be told from its index.
        const float step = 0.25f + static_cast<float>((k * 7) % 5);  // lengths 0.25 .. 4.25
        for (int i = 1; i <= 3; ++i)
            points += ",[" + std::to_string(x + step * static_cast<float>(i) / 3) + ",0,0]";
        x += step;
    }
    points += "]";
    Spline& spline = Build<Spline>(
        "Spline", "{\"m_points\": " + points + ", \"m_distributedEvaluation\": true}");
    // The walk uses the shares the spline holds, not the steps above, because to_string has
    // rounded the points to six decimals.
    const std::vector<float>& d = spline.SegmentDistribution();
    ASSERT_EQ(d.size(), 40u);
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) / 200.0f;
        // The walk: the first curve whose running share is not below t.
        std::size_t k = 0;
        float before = 0.0f;
        float running = d[0];
        // The second condition keeps k on the last curve when the rounded shares add up to
        // slightly less than 1 and t is 1.
        while (running < t && k + 1 < d.size()) {
            before = running;
            running += d[++k];
        }
        // Turns the place found by length into a plain parameter, where each curve takes 1/40. The
        // length is 90 in all, so for t = 0.005 the walk passes the first share of 0.00278 and
        // stops in the second, of 0.025: u = 0.025 + 0.025 * 0.0889, about 0.0272.
        const float s = 1.0f / 40.0f;
        const float u = s * static_cast<float>(k) + s * (t - before) / d[k];
        EXPECT_EQ(spline.GetPoint(t), spline.GetPointInternal(u, false)) << "t = " << t;
    }
}

TEST_F(SplineTest, AZeroLengthSplineSharesEquallyAndEvaluatesFinite) {
    Spline& spline =
        Build<Spline>("Spline",
                      "{\"m_points\": [[1,1,1],[1,1,1],[1,1,1],[1,1,1],[1,1,1],[1,1,1],[1,1,1]], "
                      "\"m_distributedEvaluation\": true}");
    // With a total length of 0 a share would be 0 / 0, so the curves split the range equally.
    EXPECT_THAT(spline.SegmentDistribution(), ElementsAre(0.5f, 0.5f));
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_EQ(spline.GetPoint(t), Vector3(1, 1, 1)) << t;
    // A first curve of no length inside a longer spline.
    Spline& flatStart =
        Build<Spline>("FlatStart", "{\"m_points\": " + AlongX({0, 0, 0, 0, 1, 2, 3}) +
                                       ", \"m_distributedEvaluation\": true}");
    EXPECT_TRUE(Finite(flatStart.GetPoint(0.0f)));
    // The flat curve has a share of 0 and the second one all of it, so t = 0.5 is the middle of
    // the stretch from x = 0 to x = 3. At t = 0 the flat curve must not lead to a division by its
    // share.
    EXPECT_NEAR(flatStart.GetPoint(0.5f).x, 1.5f, 1e-5f);
}

TEST_F(SplineTest, NotANumberAndTooFewPointsStayFinite) {
    Spline& spline = Build<Spline>("Spline", "{\"m_points\": " + SEVEN + "}");
    // Every ordered comparison with NaN is false, so a limit to 0 and 1 made of comparisons alone
    // can let it through.
    EXPECT_TRUE(Finite(spline.GetPoint(std::nanf(""))));
    Platform::LogCapture log;
    Spline& few = Build<Spline>("Few", "{\"m_points\": [[2,0,0],[3,0,0]]}");
    EXPECT_TRUE(log.Contains("control points"));
    // Two points make no curve: evaluation falls back to the first point and a zero velocity, and
    // an insertion changes nothing.
    EXPECT_EQ(few.GetPoint(0.5f), Vector3(2, 0, 0));
    EXPECT_EQ(few.GetVelocity(0.5f), Vector3::zero());
    few.SetControlPoint(1, Vector3(9, 9, 9));
    few.AddPointAtIndex(1);
    EXPECT_EQ(few.ControlPointCount(), 2);
    Spline& none = Build<Spline>("None", "{\"m_points\": []}");
    EXPECT_EQ(none.ControlPointCount(), 4) << "no points: the Reset line";
}

TEST_F(SplineTest, InWorldSpacePointsAreConvertedAndClosingKeepsTheFirstPoint) {
    GameObject* object = GameObject::Create("Track");
    // The component is added and filled while the object is inactive, so it comes on with world
    // space and its points already set.
    object->SetActive(false);
    object->transform().SetPosition(Vector3(10, 0, 0));
    Spline& spline = *object->AddComponent<Spline>();
    ASSERT_TRUE(GameplayTest::SetFields(
        spline, "{\"m_isInWorldSpace\": true, \"m_points\": " + SEVEN + "}"));
    object->SetActive(true);
    EXPECT_EQ(spline.GetPoint(0.0f), Vector3(10, 0, 0));
    // In world space the setter takes a world position and takes off the object's (10, 0, 0),
    // while GetControlPoint still answers in local terms.
    spline.SetControlPoint(6, Vector3(14, 2, 0));
    EXPECT_EQ(spline.GetControlPoint(6), Vector3(4, 2, 0)) << "stored local";
    spline.SetLoop(true);
    EXPECT_EQ(spline.GetControlPoint(0), Vector3(0, 0, 0)) << "the first point stays put";
    EXPECT_EQ(spline.GetControlPoint(6), Vector3(0, 0, 0)) << "the last joins it";
    EXPECT_EQ(spline.GetPoint(1.0f), Vector3(10, 0, 0));
}

class SplinePlacerTest : public SplineTest {
protected:
    // A spline at (10, 0, 0) turned 90° about y, with a placer on the same object.
    SplinePlacer& MakePlacer(const std::string& fields) {
        GameObject* object = GameObject::Create("Track");
        object->transform().SetPosition(Vector3(10, 0, 0));
        object->transform().SetRotation(Quaternion::Euler(0, 90, 0));
        object->SetActive(false);
        object->AddComponent<Spline>();
        SplinePlacer* placer = object->AddComponent<SplinePlacer>();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this helper
        // has to return a reference. The object is passed along so that a ref to Track has
        // something to point to.
        EXPECT_TRUE(GameplayTest::SetFields(*placer, fields, {object}));
        object->SetActive(true);
        return *placer;
    }
    std::vector<GameObject*> Placed(const SplinePlacer& placer) const {
        std::vector<GameObject*> out;
        for (int i = 0; i < placer.transform().childCount(); ++i)
            out.push_back(&placer.transform().GetChild(i)->gameObject());
        return out;
    }
};

TEST_F(SplinePlacerTest, PlacesOnTheCurveInTheWorldFacingAlongIt) {
    SplinePlacer& placer = MakePlacer(
        R"({"m_spline": {"ref": "Track"}, "m_objectToSpawn": "Prefabs/Marker", "m_faceDirection": true})");
    EXPECT_TRUE(Placed(placer).empty()) << "placed on the first frame";
    frames.Step();
    const std::vector<GameObject*> placed = Placed(placer);
    ASSERT_EQ(placed.size(), 3u);
    const Vector3 along = Quaternion::Euler(0, 90, 0) * Vector3(1, 0, 0);  // (0, 0, -1)
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Engine::Transform& t = placed[i]->transform();
        EXPECT_EQ(placed[i]->name(), "Marker");
        // Objects stand at local x = 1, 2 and 3, which the turn about y makes world z = -1, -2 and
        // -3. None stands on the end of the curve at x = 4.
        EXPECT_EQ(t.position(), Vector3(10, 0, 0) + along * static_cast<float>(i + 1)) << i;
        EXPECT_EQ(t.forward(), along) << i;
        EXPECT_EQ(t.up(), Vector3::up()) << i;
        EXPECT_EQ(t.localScale(), Vector3(0.5f, 0.5f, 0.5f));
    }
}

TEST_F(SplinePlacerTest, DensityGivesTheNumberOfObjectsAndTheirSteps) {
    SplinePlacer& placer = MakePlacer(
        R"({"m_spline": {"ref": "Track"}, "m_objectToSpawn": "Prefabs/Marker", "m_density": 2.5})");
    frames.Step();
    const std::vector<GameObject*> placed = Placed(placer);
    // The step is 1 / 2.5 = 0.4; a fourth object would need t = 1.2, which is past the end.
    ASSERT_EQ(placed.size(), 3u);
    // t = 0, 0.4 and 0.8 of the line from 1 to 4.
    const float expected[] = {1.0f, 2.2f, 3.4f};
    for (std::size_t i = 0; i < 3; ++i) {
        // The local position leaves out the parent's offset and turn, so it compares directly with
        // the spline's own x values.
        EXPECT_NEAR(placed[i]->transform().localPosition().x, expected[i], 1e-5f);
        EXPECT_EQ(placed[i]->transform().rotation(), Quaternion::identity())
            << "placed with no rotation without m_faceDirection";
    }
}

TEST_F(SplinePlacerTest, MissingReferencesAreLoggedAndNothingIsPlaced) {
    Platform::LogCapture log;
    SplinePlacer& noSpline = MakePlacer(R"({"m_objectToSpawn": "Prefabs/Marker"})");
    SplinePlacer& noTemplate = MakePlacer(R"({"m_spline": {"ref": "Track"}})");
    // Both placers are made first and share this one frame and one log, so each message has to
    // come from its own placer.
    frames.Step();
    EXPECT_TRUE(log.Contains("Spline is null"));
    EXPECT_TRUE(log.Contains("Object to spawn on spline is null"));
    EXPECT_TRUE(Placed(noSpline).empty());
    EXPECT_TRUE(Placed(noTemplate).empty());
}

}  // namespace
