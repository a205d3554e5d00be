/*
 * Checks a view of a spline that is measured by length travelled, where a TF is the share of the
 * whole length from 0 to 1. Expected values come from known shapes or from Walk, which adds up
 * short chords of the spline's own world points and so shares no code with the view.
 * SplineArcLength::Of hands out one view per spline and brings it up to date when it is called.
 * The tests that change a spline therefore keep the reference and call Of again before reading new
 * values through it.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using ZBGameplay::Spline;
using ZBGameplay::SplineArcLength;

namespace {

// A quarter circle of radius 50 about the origin, (50, 0, 0) round to
// (0, 0, 50), as one Bézier curve (within 0.03% of the circle).
constexpr float R = 50.0f;
// 0.5522847 is 4/3 * (sqrt(2) - 1), the share of the radius at which a quarter circle's handles
// put the middle of the curve on the circle. For R = 50 the handles are 27.61 long.
constexpr float K = 0.5522847f * R;
// The handles lie along the circle's tangents, so travel starts along +z and ends along -x. The
// frame cases below rely on those directions.
const std::vector<Vector3> QUARTER = {{R, 0, 0}, {R, 0, K}, {K, 0, R}, {0, 0, R}};
// Two curves: a bend to the right, then one to the left, with uneven handles.
const std::vector<Vector3> S_CURVE = {{0, 0, 0},   {0, 0, 30},  {20, 0, 40}, {30, 0, 60},
                                      {35, 0, 70}, {10, 0, 90}, {0, 0, 120}};
// Straight along z, its handles bunched at the start: half the parameter is
// not half the way.
const std::vector<Vector3> STRAIGHT = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 100}};

// Compares each component on its own, so the tolerance is per axis and not for the distance
// between the points. Both vectors are printed whichever component fails.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// The way along the spline measured the slow way: many short chords of the
// spline's own world evaluation.
struct Walk {
    // Runs in step with distances: the entry at i in one belongs to the same sample as the entry
    // at i in the other.
    std::vector<Vector3> points;
    // The running length up to each sample, starting at 0 and never falling, which the search in
    // PointAt depends on.
    std::vector<float> distances;

    // The first pass compares the start with itself and so records distance 0. Because world
    // points are used, the object's scale is part of the measured length.
    explicit Walk(const Spline& spline, int steps = 100000) {
        Vector3 previous = spline.GetWorldPoint(0.0f);
        float running = 0.0f;
        for (int i = 0; i <= steps; ++i) {
            const Vector3 p =
                spline.GetWorldPoint(static_cast<float>(i) / static_cast<float>(steps));
            running += Vector3::Distance(p, previous);
            previous = p;
            points.push_back(p);
            distances.push_back(running);
        }
    }
    float length() const { return distances.back(); }
    // Finds the first chord whose end reaches the distance and interpolates along it. With
    // distances 0, 1 and 3, asking for 2 stops at i = 2 and gives f = (2 - 1) / 2 = 0.5. It needs
    // at least two samples.
    Vector3 PointAt(float distance) const {
        std::size_t i = 1;
        // Stops at the last chord, so a distance past the end does not run off the arrays.
        while (i + 1 < distances.size() && distances[i] < distance)
            ++i;
        const float span = distances[i] - distances[i - 1];
        // A chord of no length, from two equal samples, would divide by zero. Its start is used
        // instead.
        const float f = span > 0.0f ? (distance - distances[i - 1]) / span : 0.0f;
        // Unclamped, because the view's length can come out slightly greater than the walk's, and
        // the last distance asked for then lies just past the final sample.
        return Vector3::LerpUnclamped(points[i - 1], points[i], f);
    }
};

class SplineArcLengthTest : public GameplayTest::GameplayFixture {
protected:
    // Places and scales the object before the points are set. With the defaults, local and world
    // coordinates are the same, so the tests can write expected places directly.
    Spline& Make(const std::vector<Vector3>& points, const Vector3& position = Vector3::zero(),
                 const Quaternion& rotation = Quaternion::identity(),
                 const Vector3& scale = Vector3::one()) {
        GameObject* object = GameObject::Create("Road");
        object->transform().SetPositionAndRotation(position, rotation);
        object->transform().SetLocalScale(scale);
        Spline* spline = object->AddComponent<Spline>();
        spline->SetPoints(points);
        return *spline;
    }
};

// The length and the point at each distance match the slow measurement, on
// curves and under a moved, turned and scaled transform.
struct ShapeCase {
    const char* name;
    std::vector<Vector3> points;
    Vector3 position;
    // Turns in degrees about x, y and z.
    Vector3 euler;
    Vector3 scale;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ArcLengthShapes : public SplineArcLengthTest,
                        public ::testing::WithParamInterface<ShapeCase> {};

// Goes from distance to TF, back to distance, on to the point, and from the point back to TF, so
// an error in one conversion cannot cancel out unseen. The walk gives the outside reference for
// the length and the points.
TEST_P(ArcLengthShapes, PointsLieAtTheirDistanceAlongTheSpline) {
    const ShapeCase& c = GetParam();
    const Spline& spline = Make(c.points, c.position, Quaternion::Euler(c.euler), c.scale);
    const SplineArcLength& view = SplineArcLength::Of(spline);
    const Walk walk(spline);
    // The tolerance is 0.1% of the length. It is asserted because the distances below are taken
    // from the view's length, and a wrong one would make every later check fail too.
    ASSERT_NEAR(view.Length(), walk.length(), 1e-3f * walk.length());
    // 21 evenly spaced distances, both ends included.
    for (int i = 0; i <= 20; ++i) {
        const float d = view.Length() * static_cast<float>(i) / 20.0f;
        SCOPED_TRACE(testing::Message() << "distance " << d);
        const float tf = view.DistanceToTF(d);
        EXPECT_NEAR(view.TFToDistance(tf), d, 1e-3f);
        ExpectNear(view.Point(tf), walk.PointAt(d), 2e-3f * view.Length());
        // And back from the place: the nearest TF of the point is its TF.
        EXPECT_NEAR(view.NearestTF(view.Point(tf)), tf, 1e-3f);
    }
}

// The moved case doubles the scale, so its length must be twice that of the plain S curve. A view
// measured in local space would fail there.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ArcLengthShapes,
    ::testing::Values(
        ShapeCase{"quarter circle", QUARTER, {}, {}, {1, 1, 1}},
        ShapeCase{"s curve", S_CURVE, {}, {}, {1, 1, 1}},
        ShapeCase{"bunched straight", STRAIGHT, {}, {}, {1, 1, 1}},
        ShapeCase{"moved, turned, scaled", S_CURVE, {100, 5, -40}, {0, 90, 0}, {2, 2, 2}},
        ShapeCase{
            "climbing", {{0, 0, 0}, {0, 5, 20}, {0, 15, 40}, {0, 20, 60}}, {}, {}, {1, 1, 1}}));

// At parameter 0.5 this curve is only at z = (3 * 1 + 3 * 2 + 100) / 8 = 13.625. The view has to
// answer 50, half of its length of 100.
TEST_F(SplineArcLengthTest, HalfTheLengthIsHalfTheWayNotHalfTheParameter) {
    const SplineArcLength& view = SplineArcLength::Of(Make(STRAIGHT));
    EXPECT_NEAR(view.Length(), 100.0f, 1e-3f);
    ExpectNear(view.Point(0.5f), {0, 0, 50}, 1e-3f);
    ExpectNear(view.Point(0.25f), {0, 0, 25}, 1e-3f);
}

// Out-of-range distances and TFs stop at the spline's ends.
TEST_F(SplineArcLengthTest, ClampsAtBothEnds) {
    const SplineArcLength& view = SplineArcLength::Of(Make(S_CURVE));
    // Comparisons with NaN are false, so a clamp written as plain comparisons can let it through.
    // The checks below expect it to count as the start.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float length = view.Length();
    struct Clamp {
        const char* name;
        // The distance passed in and the TF expected for it.
        float in, tf;
    };
    for (const Clamp& c :
         {Clamp{"before the start", -5.0f, 0.0f}, Clamp{"past the end", length + 5.0f, 1.0f},
          Clamp{"far past the end", 1e9f, 1.0f}, Clamp{"not a number", nan, 0.0f},
          Clamp{"end exactly", length, 1.0f}}) {
        SCOPED_TRACE(c.name);
        // Compared exactly: at and beyond the ends the answer has to be 0 or 1 itself, not a value
        // close to it.
        EXPECT_EQ(view.DistanceToTF(c.in), c.tf);
    }
    EXPECT_EQ(view.TFToDistance(-0.2f), 0.0f);
    EXPECT_EQ(view.TFToDistance(1.5f), length);
    EXPECT_EQ(view.TFToDistance(nan), 0.0f);
    ExpectNear(view.Point(-1.0f), S_CURVE.front(), 1e-4f);
    ExpectNear(view.Point(2.0f), S_CURVE.back(), 1e-4f);
    ExpectNear(view.Point(nan), S_CURVE.front(), 1e-4f);
}

// A point beside the road finds the road's point square to it; before the
// start and past the end, the end points.
struct NearestCase {
    const char* name;
    std::vector<Vector3> points;
    Vector3 query;
    // The expected TF, and below it the expected point on the spline.
    float tf;
    Vector3 nearest;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.name;
}

class NearestPoint : public SplineArcLengthTest,
                     public ::testing::WithParamInterface<NearestCase> {};

TEST_P(NearestPoint, IsTheRoadsPointBesideIt) {
    const NearestCase& c = GetParam();
    const SplineArcLength& view = SplineArcLength::Of(Make(c.points));
    Vector3 nearest;
    // This overload also fills in the nearest point.
    const float tf = view.NearestTF(c.query, nearest);
    EXPECT_NEAR(tf, c.tf, 1e-3f);
    ExpectNear(nearest, c.nearest, 0.05f);
    // The overload without the point must agree with the one that returns it.
    EXPECT_FLOAT_EQ(view.NearestTF(c.query), tf);
}

// The sine and cosine of 45 degrees. 60 * DIAGONAL on both axes is a point at radius 60, in line
// with the middle of the quarter circle.
const float DIAGONAL = 0.70710678f;

// The straight road is 100 long, so z = 40 is TF 0.4 and z = 73 is 0.73. On the bend, the points
// at radius 60 and 40 both belong to radius 50 at 45 degrees, which by symmetry is half the
// length. The point at (58,0,0) is square to the start, where travel is along z.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestPoint,
    ::testing::Values(
        NearestCase{"beside a straight road", STRAIGHT, {5, 0, 40}, 0.4f, {0, 0, 40}},
        NearestCase{"above a straight road", STRAIGHT, {0, 12, 73}, 0.73f, {0, 0, 73}},
        NearestCase{"before the start", STRAIGHT, {3, 0, -20}, 0.0f, {0, 0, 0}},
        NearestCase{"past the end", STRAIGHT, {-3, 0, 130}, 1.0f, {0, 0, 100}},
        NearestCase{"outside a bend",
                    QUARTER,
                    {60 * DIAGONAL, 0, 60 * DIAGONAL},
                    0.5f,
                    {R * DIAGONAL, 0, R* DIAGONAL}},
        NearestCase{"inside a bend",
                    QUARTER,
                    {40 * DIAGONAL, 0, 40 * DIAGONAL},
                    0.5f,
                    {R * DIAGONAL, 0, R* DIAGONAL}},
        NearestCase{"beside the bend's start", QUARTER, {58, 0, 0}, 0.0f, {R, 0, 0}}));

// Tangent, up and orientation on curves whose frames are known.
struct FrameCase {
    const char* name;
    std::vector<Vector3> points;
    Vector3 euler;  // of the spline's object
    // Where on the spline the frame is taken, as a share of its length.
    float tf;
    Vector3 tangent;
    Vector3 up;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class Frames : public SplineArcLengthTest, public ::testing::WithParamInterface<FrameCase> {};

// Checks that the separate answers describe one frame: the orientation must turn forward into the
// tangent and up into the up vector. Expected directions are in world space, so the object's
// rotation is included.
TEST_P(Frames, TangentUpAndOrientationAgree) {
    const FrameCase& c = GetParam();
    const SplineArcLength& view =
        SplineArcLength::Of(Make(c.points, {}, Quaternion::Euler(c.euler)));
    const Vector3 tangent = view.Tangent(c.tf);
    EXPECT_NEAR(tangent.magnitude(), 1.0f, 1e-5f);
    ExpectNear(tangent, c.tangent, 2e-3f);
    ExpectNear(view.Up(c.tf), c.up, 2e-3f);
    // Comparing both axes pins the whole rotation. Forward alone would leave the roll about the
    // tangent unchecked.
    const Quaternion orientation = view.Orientation(c.tf);
    ExpectNear(orientation * Vector3::forward(), c.tangent, 2e-3f);
    ExpectNear(orientation * Vector3::up(), c.up, 2e-3f);
    // The one-solve frame is the same values, not merely near them.
    const SplineArcLength::Frame frame = view.FrameAt(c.tf);
    EXPECT_EQ(frame.point, view.Point(c.tf));
    EXPECT_EQ(frame.tangent, tangent);
    EXPECT_EQ(frame.up, view.Up(c.tf));
}

// Either component of a unit vector at 45 degrees.
const float S = 0.70710678f;

// Going straight up or down, the world's up is parallel to the tangent and cannot set the frame.
// The expected values carry on from the slopes: the uphill tangent (0,S,S) has up (0,S,-S), which
// becomes (0,0,-1) as the climb reaches vertical. Straight down ends at (0,0,1) in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frames,
    ::testing::Values(FrameCase{"bend start", QUARTER, {}, 0.0f, {0, 0, 1}, {0, 1, 0}},
                      FrameCase{"bend middle", QUARTER, {}, 0.5f, {-S, 0, S}, {0, 1, 0}},
                      FrameCase{"bend end", QUARTER, {}, 1.0f, {-1, 0, 0}, {0, 1, 0}},
                      FrameCase{"uphill",
                                {{0, 0, 0}, {0, 5, 5}, {0, 10, 10}, {0, 20, 20}},
                                {},
                                0.3f,
                                {0, S, S},
                                {0, S, -S}},
                      FrameCase{"straight up",
                                {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}},
                                {},
                                0.5f,
                                {0, 1, 0},
                                {0, 0, -1}},
                      FrameCase{"straight down",
                                {{0, 3, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}},
                                {},
                                0.5f,
                                {0, -1, 0},
                                {0, 0, 1}},
                      // A handle on its end point: the curve still leaves towards the next handle.
                      FrameCase{"handle on the start",
                                {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 10}},
                                {},
                                0.0f,
                                {1, 0, 0},
                                {0, 1, 0}},
                      // The object's roll tilts the road's up with it.
                      FrameCase{
                          "rolled object", STRAIGHT, {0, 0, 90}, 0.5f, {0, 0, 1}, {-1, 0, 0}}));

// Changes one thing at a time and reads the result through the reference taken at the start. This
// holds only because the view is rebuilt at the same address.
TEST_F(SplineArcLengthTest, RebuildsInPlaceWhenTheSplineOrItsTransformChanges) {
    Spline& spline = Make(STRAIGHT);
    const SplineArcLength& view = SplineArcLength::Of(spline);
    EXPECT_NEAR(view.Length(), 100.0f, 1e-3f);

    spline.transform().SetPosition({10, 0, 0});
    EXPECT_EQ(&SplineArcLength::Of(spline), &view);
    ExpectNear(view.Point(1.0f), {10, 0, 100}, 1e-3f);

    spline.transform().SetLocalScale({1, 1, 2});
    // The returned reference is the one already held. The call is made for its effect of
    // refreshing the view, and the length below would otherwise be the old one.
    SplineArcLength::Of(spline);
    EXPECT_NEAR(view.Length(), 200.0f, 1e-2f);

    spline.SetPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 25}});
    SplineArcLength::Of(spline);
    // The points now end at 25, and the z scale of 2 from above still applies, so the length is
    // 50.
    EXPECT_NEAR(view.Length(), 50.0f, 1e-2f);

    // Editing a point (its handle follows it) is seen too.
    spline.SetControlPoint(3, {0, 0, 15});
    SplineArcLength::Of(spline);
    // With the handle moved along, the curve may double back, so its length does not follow from
    // the end point alone and is measured instead.
    EXPECT_NEAR(view.Length(), Walk(spline).length(), 1e-2f);
    // The length before the edit was 50, so this shows that the view did not simply keep its old
    // value.
    EXPECT_LT(view.Length(), 49.0f);

    spline.SetLoop(true);
    // Matches compares without rebuilding: it stays false after the change until Of has been
    // called.
    EXPECT_FALSE(view.Matches(spline));
    SplineArcLength::Of(spline);
    EXPECT_TRUE(view.Matches(spline));
}

TEST_F(SplineArcLengthTest, EachSplineHasItsOwnView) {
    Spline& a = Make(STRAIGHT);
    Spline& b = Make(QUARTER);
    const SplineArcLength& first = SplineArcLength::Of(a);
    const SplineArcLength& second = SplineArcLength::Of(b);
    EXPECT_NE(&first, &second);
    // Read after the second view was made, so it also shows that making one view leaves another as
    // it was.
    EXPECT_NEAR(first.Length(), 100.0f, 1e-3f);
    // A quarter of the circle is 50 * pi / 2 = 78.54. The tolerance covers the small difference
    // between the curve and a true circle.
    EXPECT_NEAR(second.Length(), R * Engine::Mathf::PI / 2.0f, 0.03f);
    EXPECT_EQ(&SplineArcLength::Of(a), &first);

    // A spline made where a destroyed one was gets a view of its own shape.
    GameObject::DestroyImmediate(&a.gameObject());
    Spline& c = Make(QUARTER);
    // A view left over from the destroyed straight spline would answer 100 here instead of about
    // 78.54.
    EXPECT_NEAR(SplineArcLength::Of(c).Length(), second.Length(), 1e-4f);
}

// Splines with nothing to travel answer with their one place, never NaN.
TEST_F(SplineArcLengthTest, DegenerateSplinesStayFinite) {
    struct Degenerate {
        const char* name;
        std::vector<Vector3> points;
        // The place expected for every query: the first point, or the origin when there are no
        // points.
        Vector3 place;
    };
    for (const Degenerate& c :
         {Degenerate{
              "all points together", {{3, 1, 2}, {3, 1, 2}, {3, 1, 2}, {3, 1, 2}}, {3, 1, 2}},
          Degenerate{"too few points", {{3, 1, 2}, {5, 0, 0}}, {3, 1, 2}},
          Degenerate{"no points", {}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        // Constructed directly instead of through Of, so each case has a view of its own that
        // lasts for one pass of the loop.
        const SplineArcLength view(Make(c.points));
        EXPECT_EQ(view.Length(), 0.0f);
        // Turning a distance into a share divides by the length, which is 0 here. The answer has
        // to be the start and not NaN or infinity.
        EXPECT_EQ(view.DistanceToTF(10.0f), 0.0f);
        ExpectNear(view.Point(0.5f), c.place, 1e-5f);
        // There is no direction of travel to normalize, yet callers must still get a vector of
        // length 1. Which direction it has is left open here.
        EXPECT_NEAR(view.Tangent(0.5f).magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(view.Up(0.5f).magnitude(), 1.0f, 1e-5f);
        Vector3 nearest;
        // The query is far from the spline, so the result has to come from the one place there is,
        // at TF 0.
        EXPECT_EQ(view.NearestTF({9, 9, 9}, nearest), 0.0f);
        ExpectNear(nearest, c.place, 1e-5f);
    }
}

}  // namespace
