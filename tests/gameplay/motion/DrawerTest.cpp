/*
 * Checks the lines that SplineDrawer and PatternDrawer build: how many points they hold, where
 * those lie in the world, and which material and width they carry. A test writes the components'
 * fields as JSON, steps the fixture's frames so that the components run, then reads the resulting
 * LineRenderer back. SplineDrawer hands its line out through LineRender(), while the lines of a
 * PatternDrawer are found by searching its object's children. Nothing is drawn before the first
 * frame, so poses and fields have to be set before that step.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/PatternDrawer.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineDrawer.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using Engine::LineRenderer;
using Engine::Quaternion;
using Engine::Vector3;
using GameplayTest::Build;
using ZBGameplay::PatternDrawer;
using ZBGameplay::PatternMovement;
using ZBGameplay::Spline;
using ZBGameplay::SplineDrawer;

namespace {

// The world point a line's position stands for.
Vector3 WorldOf(const LineRenderer& line, const Vector3& p) {
    // A line that draws locally stores points relative to its own transform, so they are carried
    // into the world before two lines are compared.
    return line.useWorldSpace() ? p : line.transform().TransformPoint(p);
}

// The tolerance absorbs rounding from rotations and summed steps. EXPECT rather than ASSERT lets a
// failure report x, y and z together.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class DrawerTest : public GameplayTest::GameplayFixture {
protected:
    // A two-curve spline bending up, on an object moved and turned.
    Spline& MakeTrack(bool moved = true) {
        // Seven control points make two cubic curves that share the point at index 3, (3, 1, 0).
        // The track runs from (0, 0, 0) to (6, 0, 0) in its own space.
        Spline& spline =
            Build<Spline>("Track",
                          R"({"m_points": [[0,0,0],[1,0,0],[2,1,0],[3,1,0],[4,1,0],[5,0,0],[6,0,0]],
                "m_modes": [0, 0, 0]})");
        // Unmoved, the track's local and world coordinates coincide, so a test can compare with
        // the raw control points.
        if (moved) {
            spline.transform().SetPosition(Vector3(10, 0, 0));
            spline.transform().SetRotation(Quaternion::Euler(0, 90, 0));
        }
        return spline;
    }

    // The spline's object is passed along so that the reference to "Track" in the fields can be
    // resolved. The fields must be a complete JSON object, closing brace included.
    SplineDrawer& MakeDrawer(const std::string& fields, Spline& spline) {
        return Build<SplineDrawer>("Drawer", fields, {&spline.gameObject()});
    }
};

// The expected count is the accuracy cut to a whole number, plus one: 2.5 gives 2 + 1 = 3, and -1
// gives 0.
struct CountCase {
    float accuracy;
    std::size_t points;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter in its
// messages.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << "accuracy " << c.accuracy;
}

class SplineDrawerCounts : public DrawerTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SplineDrawerCounts, DrawTruncatedAccuracyPlusOnePointsAtAccumulatedSteps) {
    const CountCase& c = GetParam();
    Spline& spline = MakeTrack(false);
    SplineDrawer& drawer = MakeDrawer(
        R"({"m_spline": {"ref": "Track"}, "m_accuracy": )" + std::to_string(c.accuracy) + "}",
        spline);
    // The drawer builds its line during this first frame.
    frames.Step();
    LineRenderer* line = drawer.LineRender();
    ASSERT_NE(line, nullptr);
    // A wrong count has to end the test here, because the loop below indexes positions up to
    // c.points.
    ASSERT_EQ(line->positions().size(), c.points);
    // With accuracy 0 the step is infinite, but the single expected point is read at t = 0 before
    // the step is added. With -1 no point is read at all.
    const float step = 1.0f / c.accuracy;
    float t = 0.0f;
    // Adding the step repeatedly can round differently from k * step, so t is built up the way the
    // test's name describes. For accuracy 2.5 the points are at t = 0, 0.4 and 0.8, short of the
    // spline's end.
    for (std::size_t k = 0; k < c.points; ++k, t += step)
        EXPECT_EQ(line->positions()[k], spline.GetPoint(t)) << k;
}

INSTANTIATE_TEST_SUITE_P(Drawers, SplineDrawerCounts,
                         ::testing::Values(CountCase{100.0f, 101}, CountCase{2.5f, 3},
                                           CountCase{1.0f, 2}, CountCase{0.0f, 1},
                                           CountCase{-1.0f, 0}));

// One way for the drawer to come by its line renderer. The name doubles as the suffix of the
// generated test's name.
struct LineCase {
    const char* name;
    const char* prefab;  // none: a line renderer of its own
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineDrawerLines : public DrawerTest, public ::testing::WithParamInterface<LineCase> {};

// Track and drawer stand in different poses here, so points written in the wrong space would land
// visibly off the spline. The three cases cover a line made by the drawer and templates that store
// local or world points.
TEST_P(SplineDrawerLines, LieOnTheSplineWhereverItAndTheDrawerStand) {
    const LineCase& c = GetParam();
    Spline& spline = MakeTrack();
    std::string fields = R"({"m_spline": {"ref": "Track"}, "m_accuracy": 20)";
    // The JSON object is still open at this point; its closing brace is added when the drawer is
    // made.
    if (c.prefab) fields += std::string(R"(, "m_lineRenderPrefab": ")") + c.prefab + "\"";
    SplineDrawer& drawer = MakeDrawer(fields + "}", spline);
    // The drawer is posed after it is built but before the frame that draws, so the line has to
    // take this pose into account.
    drawer.transform().SetPosition(Vector3(-3, 2, 1));
    drawer.transform().SetRotation(Quaternion::Euler(30, 0, 0));
    frames.Step();
    LineRenderer* line = drawer.LineRender();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(&line->transform().parent()->gameObject(), &drawer.gameObject());
    // Accuracy 20 gives 20 + 1 points, and the literal 21 in the loop relies on this check.
    ASSERT_EQ(line->positions().size(), 21u);
    float t = 0.0f;
    for (std::size_t k = 0; k < 21; ++k, t += 1.0f / 20.0f) {
        // The spline's point is taken in its local space and carried into the world by the track's
        // transform, which gives a reference independent of the drawer's pose.
        ExpectNear(WorldOf(*line, line->positions()[k]),
                   spline.transform().TransformPoint(spline.GetPointInternal(t, false)),
                   "point " + std::to_string(k));
    }
}

INSTANTIATE_TEST_SUITE_P(Drawers, SplineDrawerLines,
                         ::testing::Values(LineCase{"own line", nullptr},
                                           LineCase{"template drawing locally", "Prefabs/Line"},
                                           LineCase{"template drawing in world space",
                                                    "Prefabs/WorldLine"}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so other characters are replaced: "own line" becomes
                             // "own_line".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(DrawerTest, AnOwnLineIsAChildLineRenderWithTheMaterialAndWidthCurve) {
    Spline& spline = MakeTrack(false);
    // Curve keys are pairs of position along the line and width, so the line tapers from 0.5 at
    // its start to 0.1 at its end.
    SplineDrawer& drawer = MakeDrawer(
        R"({"m_spline": {"ref": "Track"}, "m_lineMat": {"color": [1, 0, 0, 1]},
            "m_lineCurve": [[0, 0.5], [1, 0.1]]})",
        spline);
    frames.Step();
    LineRenderer* line = drawer.LineRender();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->gameObject().name(), "LineRender");
    ASSERT_NE(line->sharedMaterial(), nullptr);
    EXPECT_EQ(line->sharedMaterial()->color(), Color::red());
    EXPECT_FLOAT_EQ(line->WidthAt(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(line->WidthAt(1.0f), 0.1f);
    // The fields leave m_accuracy out, and 101 points correspond to an accuracy of 100.
    EXPECT_EQ(line->positions().size(), 101u) << "the default accuracy";
}

TEST_F(DrawerTest, AnOwnLineWithoutMaterialOrCurveIsPlainAndOneUnitWide) {
    Spline& spline = MakeTrack(false);
    SplineDrawer& drawer = MakeDrawer(R"({"m_spline": {"ref": "Track"}})", spline);
    frames.Step();
    LineRenderer* line = drawer.LineRender();
    ASSERT_NE(line, nullptr);
    // Without m_lineMat the renderer's material stays null; no substitute is put in.
    EXPECT_EQ(line->sharedMaterial(), nullptr);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1.0f);
}

TEST_F(DrawerTest, ATemplateLineKeepsItsOwnMaterialAndWidth) {
    Spline& spline = MakeTrack(false);
    // The drawer is given a red material and a width of 3 that contradict the template. Reading
    // back green and 0.2 shows that the template's settings win.
    SplineDrawer& drawer =
        MakeDrawer(R"({"m_spline": {"ref": "Track"}, "m_lineRenderPrefab": "Prefabs/Line",
                       "m_lineMat": {"color": [1, 0, 0, 1]}, "m_lineCurve": [[0, 3], [1, 3]]})",
                   spline);
    frames.Step();
    LineRenderer* line = drawer.LineRender();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->sharedMaterial(), nullptr);
    EXPECT_EQ(line->sharedMaterial()->color(), Color::green());
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.2f);
}

TEST_F(DrawerTest, MissingPiecesAreLoggedAndDrawNothing) {
    {
        // A log capture per case keeps the messages of the two cases apart.
        Platform::LogCapture log;
        SplineDrawer& drawer = Build<SplineDrawer>("Drawer", "{}");
        frames.Step();
        EXPECT_EQ(drawer.LineRender(), nullptr);
        // Without a spline no empty line object may be left under the drawer either.
        EXPECT_EQ(drawer.transform().childCount(), 0);
        EXPECT_TRUE(log.Contains("Spline is null"));
    }
    {
        Platform::LogCapture log;
        Spline& spline = MakeTrack(false);
        SplineDrawer& drawer = MakeDrawer(
            R"({"m_spline": {"ref": "Track"}, "m_lineRenderPrefab": "Prefabs/Marker",
                "m_updateInRealtime": true})",
            spline);
        // Realtime updating is on and two frames run, so the missing line is met by later updates
        // as well as by the first attempt to draw.
        frames.RunFrames(2);
        EXPECT_EQ(drawer.LineRender(), nullptr) << "a template without a line renderer";
        EXPECT_TRUE(log.Contains("has no line renderer"));
    }
}

class SplineDrawerRealtime : public DrawerTest, public ::testing::WithParamInterface<bool> {};

// Both settings draw the same first line; they differ in whether a later edit of the spline
// reaches it.
TEST_P(SplineDrawerRealtime, FollowsEditsOnlyWhenUpdatingInRealtime) {
    const bool realtime = GetParam();
    Spline& spline = MakeTrack(false);
    SplineDrawer& drawer = MakeDrawer(std::string(R"({"m_spline": {"ref": "Track"},
                                                      "m_updateInRealtime": )") +
                                          (realtime ? "true" : "false") + "}",
                                      spline);
    frames.Step();
    ASSERT_NE(drawer.LineRender(), nullptr);
    ExpectNear(drawer.LineRender()->positions().back(), Vector3(6, 0, 0), "before the edit");
    // Point 6 is the end of the spline, so the edit shows up directly in the line's last position.
    spline.SetControlPoint(6, Vector3(6, 0, 4));
    frames.Step();  // several physics steps
    ExpectNear(drawer.LineRender()->positions().back(),
               realtime ? Vector3(6, 0, 4) : Vector3(6, 0, 0), "after the edit");
}

INSTANTIATE_TEST_SUITE_P(Drawers, SplineDrawerRealtime, ::testing::Bool());

// An object with these movements and a pattern drawer, configured before
// their OnCreate as a file would be.
PatternDrawer& MakePatternObject(const std::vector<std::string>& movements,
                                 const std::string& drawerFields) {
    GameObject* object = GameObject::Create("Mover");
    // While the object is inactive its components can be added and filled in; activating it then
    // lets them start with their fields in place.
    object->SetActive(false);
    for (const std::string& fields : movements)
        EXPECT_TRUE(GameplayTest::SetFields(*object->AddComponent<PatternMovement>(), fields));
    auto* drawer = object->AddComponent<PatternDrawer>();
    EXPECT_TRUE(GameplayTest::SetFields(*drawer, drawerFields));
    object->SetActive(true);
    return *drawer;
}

// Type 3 moves a position and type 1 a rotation. Entries 0 and 3 are therefore the ones expected
// to get a line, and entry 3 starts off the origin so that the two lines can be told apart.
const std::vector<std::string> MOVEMENTS = {
    R"({"m_type": 3, "m_initial": [0, 0, 0], "m_end": [0, 2, 0], "m_duration": 1})",
    R"({"m_type": 1, "m_initial": [0, 0, 0], "m_end": [0, 90, 0], "m_duration": 1})",
    R"({"m_type": 0, "m_duration": 1})",
    R"({"m_type": 3, "m_initial": [1, 0, 0], "m_end": [1, 0, 3], "m_duration": 1})",
};

TEST_F(DrawerTest, APatternDrawerDrawsAStartToEndLineForEachPositionMovement) {
    PatternDrawer& drawer = MakePatternObject(
        MOVEMENTS, R"({"m_lineMat": {"color": [0, 0, 1, 1]}, "m_lineCurve": [[0, 0.25]]})");
    frames.Step();
    const std::vector<LineRenderer*> lines =
        drawer.gameObject().GetComponentsInChildren<LineRenderer>();
    // Four movements give two lines, in the order the position movements were added. The size is
    // asserted first because both elements are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 2, 0}}));
    EXPECT_EQ(lines[1]->positions(), (std::vector<Vector3>{{1, 0, 0}, {1, 0, 3}}));
    for (const LineRenderer* line : lines) {
        EXPECT_EQ(line->gameObject().name(), "LineRender");
        EXPECT_EQ(&line->transform().parent()->gameObject(), &drawer.gameObject());
        ASSERT_NE(line->sharedMaterial(), nullptr);
        EXPECT_EQ(line->sharedMaterial()->color(), Color::blue());
        // A curve with the single key 0.25 gives that width everywhere, so an arbitrary place such
        // as 0.7 will do.
        EXPECT_FLOAT_EQ(line->WidthAt(0.7f), 0.25f);
    }
    // Further frames must not add lines; a drawer that rebuilt on update would show more than two
    // here.
    frames.RunFrames(3);
    EXPECT_EQ(drawer.gameObject().GetComponentsInChildren<LineRenderer>().size(), 2u)
        << "built once";
}

TEST_F(DrawerTest, APatternDrawerWithATemplateFillsACopyOfItPerPositionMovement) {
    PatternDrawer& drawer =
        MakePatternObject(MOVEMENTS, R"({"m_lineRenderPrefab": "Prefabs/Line"})");
    // The copies are made in the first frame. They take their points from the movements but keep
    // the template's green material.
    frames.Step();
    const std::vector<LineRenderer*> lines =
        drawer.gameObject().GetComponentsInChildren<LineRenderer>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->positions(), (std::vector<Vector3>{{1, 0, 0}, {1, 0, 3}}));
    for (const LineRenderer* line : lines) {
        ASSERT_NE(line->sharedMaterial(), nullptr);
        EXPECT_EQ(line->sharedMaterial()->color(), Color::green());
    }
}

TEST_F(DrawerTest, APatternDrawerWithoutPositionMovementsDrawsNothing) {
    // Entries 1 and 2 are the rotation and the type 0 movement, so not even an empty child object
    // should appear.
    PatternDrawer& drawer = MakePatternObject({MOVEMENTS[1], MOVEMENTS[2]}, "{}");
    frames.Step();
    EXPECT_EQ(drawer.transform().childCount(), 0);
}

}  // namespace
