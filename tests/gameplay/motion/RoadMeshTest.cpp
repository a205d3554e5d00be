/*
 * Builds roads along small splines given as field text and checks the meshes that come out against
 * measurements taken from the spline itself. The fixture registers the spline as "Track" and roads
 * refer to it by that name, so the spline has to be built before the road. The tests then read the
 * road's sections, surface and sides, and carry vertices into world space through the child object
 * that holds each mesh. The surface has three vertices per section in the order left, centre,
 * right, so 3k + 1 is the centre of section k, and much of the index arithmetic rests on that.
 * Damaged input is checked through the captured log and through whether a surface exists
 * afterwards.
 */
#include "../GameplayTestSupport.h"

#include "PackagedPaths.h"
#include "gameplay/motion/RoadMesh.h"
#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Mesh;
using Engine::Quaternion;
using Engine::Vector3;
using GameplayTest::Build;
using ZBGameplay::RoadMesh;
using ZBGameplay::Spline;

namespace {

// A flat S-bend of two curves, about 300 long, in the XZ plane.
const char* FLAT_BEND = R"({"m_points": [[0,0,0],[0,0,60],[40,0,100],[40,0,150],
                                         [40,0,200],[-20,0,230],[-20,0,290]],
                            "m_modes": [0, 0, 0]})";
// A straight road climbing 22.5 over 150 along +z.
const char* HILL =
    R"({"m_points": [[0,0,0],[0,7.5,50],[0,15,100],[0,22.5,150]], "m_modes": [0, 0]})";

// Mesh vertices are in the space of the child that carries the mesh, so the owner passed in has to
// be that mesh's own child. With another object the result would be wrong as soon as the two stood
// differently.
Vector3 World(const Mesh& mesh, const GameObject& owner, std::size_t i) {
    return owner.transform().TransformPoint(mesh.vertices[i]);
}

// The nearest of many points of the spline, measured independently of the road.
float DistanceToSpline(const Spline& spline, const Vector3& p) {
    // On a bend about 300 long, 20000 steps put the samples about 0.015 apart on average, well
    // inside the 0.05 that the placement test allows.
    constexpr int STEPS = 20000;
    float best = std::numeric_limits<float>::max();
    // The loop includes i == STEPS, so the far end at t = 1 is sampled as well as the start.
    for (int i = 0; i <= STEPS; ++i)
        best = std::min(best, Vector3::Distance(p, spline.GetWorldPoint(float(i) / STEPS)));
    return best;
}

// Totals over all submeshes of one mesh. They are counted rather than asserted on the spot, so
// each test can state the numbers it expects.
struct TriangleCheck {
    std::size_t degenerate = 0;
    std::size_t againstNormals = 0;  // fronts facing away from their corners' normals
    std::size_t triangles = 0;
};

// Reads the indices three at a time and looks vertices and normals up without a range check, so
// the mesh must be well formed. An empty list or an incomplete last triple is passed over by the i
// + 2 bound.
TriangleCheck CheckTriangles(const Mesh& mesh) {
    TriangleCheck c;
    for (const Mesh::SubMesh& sub : mesh.subMeshes) {
        for (std::size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            const Vector3 a = mesh.vertices[sub.indices[i]];
            const Vector3 b = mesh.vertices[sub.indices[i + 1]];
            const Vector3 d = mesh.vertices[sub.indices[i + 2]];
            // The cross product points to the triangle's front as its winding gives it, and its
            // length is twice the area. Both checks below are made from this one vector.
            const Vector3 face = Vector3::Cross(b - a, d - a);
            ++c.triangles;
            if (face.magnitude() * 0.5f < 1e-4f) ++c.degenerate;
            // Compared with the normal of the first corner alone. A triangle with no area gives a
            // dot product of 0 and so counts here as well as among the degenerate ones.
            if (Vector3::Dot(face, mesh.normals[sub.indices[i]]) <= 0.0f) ++c.againstNormals;
        }
    }
    return c;
}

class RoadMeshTest : public GameplayTest::GameplayFixture {
protected:
    // The name "Track" is what the roads' field text refers to, so a spline built under another
    // name would not be linked.
    Spline& MakeSpline(const char* fields) { return Build<Spline>("Track", fields); }

    // Takes extra fields as bare text without braces and appends them after a comma: "m_sides":
    // false ends up as the last member of the object. Being last matters to the missing picture
    // case, which gives m_texture a second time and expects the later value to count.
    RoadMesh& MakeRoad(Spline& spline, const std::string& extra = "") {
        std::string fields = R"({"m_spline": {"ref": "Track"}, "m_texture": "")";
        if (!extra.empty()) fields += ", " + extra;
        fields += "}";
        return Build<RoadMesh>("Road", fields, {&spline.gameObject()});
    }

    // The child is found by name and dereferenced at once, so this may be called only on a road
    // whose surface was built.
    static GameObject& SurfaceObject(RoadMesh& road) {
        return road.transform().Find("Road Surface")->gameObject();
    }
    // For roads with sides only: with m_sides false there is no such child, and the lookup gives
    // null.
    static GameObject& SidesObject(RoadMesh& road) {
        return road.transform().Find("Road Sides")->gameObject();
    }
};

// The centre line is the spline wherever the spline and the road stand.
struct PlacementCase {
    const char* name;
    // World positions, set before the road is built so that the first build already sees them.
    Vector3 splineAt, roadAt;
    // Turns about the y axis in degrees.
    float splineYaw, roadYaw;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class RoadPlacement : public RoadMeshTest, public ::testing::WithParamInterface<PlacementCase> {};

// Places the spline and a holder for the road independently, builds the road and compares it in
// world space. A vertex left in the spline's space, or converted with the wrong transform, lands
// off the line as soon as the two stand differently.
TEST_P(RoadPlacement, CentreVerticesLieOnTheSplineAndEdgesAreAWidthApart) {
    const PlacementCase& c = GetParam();
    Spline& spline = MakeSpline(FLAT_BEND);
    spline.transform().SetPosition(c.splineAt);
    spline.transform().SetRotation(Quaternion::Euler(0, c.splineYaw, 0));
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetPosition(c.roadAt);
    holder->transform().SetRotation(Quaternion::Euler(0, c.roadYaw, 0));
    RoadMesh& road = Build<RoadMesh>("Road", R"({"m_spline": {"ref": "Track"}, "m_texture": ""})",
                                     {&spline.gameObject()}, holder);
    const Mesh* mesh = road.Surface();
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->Valid());
    const GameObject& owner = SurfaceObject(road);
    // Asserted rather than expected, because the reads at 3k, 3k + 1 and 3k + 2 below would run
    // past the array if the layout were different.
    ASSERT_EQ(mesh->vertices.size(), road.Sections().size() * 3);
    // Every seventh section is enough of a sample, since each distance check walks the whole
    // spline in 20001 evaluations.
    for (std::size_t k = 0; k < road.Sections().size(); k += 7) {
        const Vector3 left = World(*mesh, owner, 3 * k);
        const Vector3 centre = World(*mesh, owner, 3 * k + 1);
        const Vector3 right = World(*mesh, owner, 3 * k + 2);
        EXPECT_LT(DistanceToSpline(spline, centre), 0.05f) << "section " << k;
        // The fields set no width, so these are the defaults: 32 across, with 16 on either side of
        // the centre line.
        EXPECT_NEAR(Vector3::Distance(left, right), 32.0f, 1e-3f) << "section " << k;
        EXPECT_NEAR(Vector3::Distance(left, centre), 16.0f, 1e-3f) << "section " << k;
        // The right edge is on the right of the direction of travel.
        const Vector3 travel = spline.GetWorldVelocity(road.Sections()[k].t);
        // Up crossed with the direction of travel points right: for travel along +z it is (0,1,0)
        // x (0,0,1) = (1,0,0). Swapped edges would still pass the distance checks but fail here.
        EXPECT_GT(Vector3::Dot(right - centre, Vector3::Cross(Vector3::up(), travel)), 0.0f);
    }
    // Both ends of the spline are ends of the road.
    EXPECT_LT(Vector3::Distance(World(*mesh, owner, 1), spline.GetWorldPoint(0.0f)), 1e-3f);
    // With n sections there are 3n vertices, and 3n - 2 equals 3(n - 1) + 1, the centre of the
    // last section.
    EXPECT_LT(Vector3::Distance(World(*mesh, owner, mesh->vertices.size() - 2),
                                spline.GetWorldPoint(1.0f)),
              1e-3f);
}

// Moves and turns are tried on the spline, on the road and on both, so that an error in one
// conversion is not hidden by the other.
INSTANTIATE_TEST_SUITE_P(
    Placements, RoadPlacement,
    ::testing::Values(PlacementCase{"both at the origin", {}, {}, 0, 0},
                      PlacementCase{"spline moved and turned", {50, 2, -30}, {}, 0, 0},
                      PlacementCase{"spline turned", {}, {}, 70, 0},
                      PlacementCase{"road moved and turned", {}, {-40, 0, 25}, 0, -35},
                      PlacementCase{"both moved", {10, 0, 10}, {5, 1, -5}, 20, 90}));

TEST_F(RoadMeshTest, SectionsAreEvenlySpacedWithinTheSpacingAndTheUvCountsMetres) {
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road = MakeRoad(spline, R"("m_sectionSpacing": 3, "m_uvLength": 12)");
    const auto& sections = road.Sections();
    // About 300 of road at a spacing of 3 gives around 100 sections, so more than 50 shows that
    // the spacing was taken up and gives the loop enough to check.
    ASSERT_GT(sections.size(), 50u);
    const Mesh& mesh = *road.Surface();
    float shortest = std::numeric_limits<float>::max(), longest = 0.0f;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        EXPECT_FLOAT_EQ(mesh.uv[3 * k].x, 0.0f);
        EXPECT_FLOAT_EQ(mesh.uv[3 * k + 1].x, 0.5f);
        EXPECT_FLOAT_EQ(mesh.uv[3 * k + 2].x, 1.0f);
        if (k == 0) {
            EXPECT_FLOAT_EQ(mesh.uv[1].y, 0.0f);
            continue;
        }
        // 3k - 2 is the centre of the section before, 3(k - 1) + 1. For k = 4 the vertices
        // compared are 13 and 10.
        const float step = Vector3::Distance(mesh.vertices[3 * k + 1], mesh.vertices[3 * k - 2]);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        // The texture's second coordinate grows by the distance divided by m_uvLength: a step of 3
        // with a length of 12 adds 0.25.
        EXPECT_NEAR(mesh.uv[3 * k + 1].y - mesh.uv[3 * k - 2].y, step / 12.0f, 1e-4f);
    }
    EXPECT_LE(longest, 3.0f + 1e-3f);
    // The steps are measured as straight chords, which come out a little shorter than the road
    // where it bends. The 3% leaves room for that.
    EXPECT_GT(shortest, longest * 0.97f) << "sections are not evenly spaced";
    EXPECT_NEAR(sections.back().distance, spline.GetLengthApproximately(0.0f, 1.0f, 1000), 0.5f);
}

TEST_F(RoadMeshTest, AFlatRoadFacesUpWithNoDegenerateTriangles) {
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road = MakeRoad(spline);
    const Mesh& surface = *road.Surface();
    for (const Vector3& n : surface.normals) {
        EXPECT_NEAR(n.y, 1.0f, 1e-4f);
    }
    const TriangleCheck top = CheckTriangles(surface);
    // Each gap between neighbouring sections has a left and a right strip of two triangles, so n
    // sections give (n - 1) * 4. With 101 sections that is 400.
    EXPECT_EQ(top.triangles, (road.Sections().size() - 1) * 4);
    EXPECT_EQ(top.degenerate, 0u);
    EXPECT_EQ(top.againstNormals, 0u);
    // Seen from above every triangle shows its front.
    for (std::size_t i = 0; i + 2 < surface.subMeshes[0].indices.size(); i += 3) {
        const auto& idx = surface.subMeshes[0].indices;
        const Vector3 face =
            Vector3::Cross(surface.vertices[idx[i + 1]] - surface.vertices[idx[i]],
                           surface.vertices[idx[i + 2]] - surface.vertices[idx[i]]);
        // Stops at the first bad triangle, since a reversed winding would otherwise report every
        // one of them.
        ASSERT_GT(face.y, 0.0f) << "triangle " << i / 3 << " faces down";
    }
}

TEST_F(RoadMeshTest, OnAHillTheSurfaceTiltsWithTheRoadAndStaysLevelAcross) {
    Spline& spline = MakeSpline(HILL);
    RoadMesh& road = MakeRoad(spline);
    const Mesh& mesh = *road.Surface();
    // The direction of the hill, 22.5 up over 150 along. A correct normal is square to it.
    const Vector3 slope = Vector3(0, 22.5f, 150).normalized();
    for (std::size_t k = 0; k < road.Sections().size(); ++k) {
        const Vector3 n = mesh.normals[3 * k];
        EXPECT_NEAR(Vector3::Dot(n, slope), 0.0f, 1e-3f) << "section " << k;
        // The normal's y on this slope is 150 / 151.7, about 0.989. The check also rules out a
        // normal that points down, which would pass the dot product test above.
        EXPECT_GT(n.y, 0.95f);
        EXPECT_NEAR(mesh.vertices[3 * k].y, mesh.vertices[3 * k + 2].y, 1e-3f) << "tilted across";
    }
    EXPECT_EQ(CheckTriangles(mesh).degenerate, 0u);
}

// Checks the side mesh from two views: where its vertices lie in relation to the spline, and which
// way the upright kerb faces look. The sizes are given in the fields so that the limits below can
// be worked out from them.
TEST_F(RoadMeshTest, KerbsAndPavementsLineBothEdges) {
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road =
        MakeRoad(spline, R"("m_kerbWidth": 0.5, "m_kerbHeight": 0.25, "m_pavementWidth": 4)");
    const Mesh* sides = road.Sides();
    ASSERT_NE(sides, nullptr);
    ASSERT_TRUE(sides->Valid());
    ASSERT_EQ(sides->subMeshes.size(), 2u);
    const TriangleCheck check = CheckTriangles(*sides);
    EXPECT_EQ(check.degenerate, 0u);
    EXPECT_EQ(check.againstNormals, 0u);
    // Every corner is beside the asphalt, within the pavement's reach, on both sides.
    const GameObject& owner = SidesObject(road);
    int left = 0, right = 0;
    // A sample of every fifth vertex, because each one costs a search along the spline.
    for (std::size_t i = 0; i < sides->vertices.size(); i += 5) {
        const Vector3 p = World(*sides, owner, i);
        float t = 0.0f;
        const Vector3 on = spline.FindClosestPoint(p, t, 2000);
        // Height is dropped so that the kerb's 0.25 does not add to the distance from the centre
        // line.
        const Vector3 flat(p.x - on.x, 0.0f, p.z - on.z);
        EXPECT_GT(flat.magnitude(), 16.0f - 0.3f);
        // Half the road, the kerb and the pavement reach 16 + 0.5 + 4 = 20.5. The 0.3 on both
        // limits allows for straight pieces on a bend and for the stepped search.
        EXPECT_LT(flat.magnitude(), 16.0f + 0.5f + 4.0f + 0.3f);
        EXPECT_LE(p.y, 0.25f + 1e-4f);
        // Positive means right of the direction of travel at the nearest point, whose t the search
        // above filled in.
        const float side =
            Vector3::Dot(flat, Vector3::Cross(Vector3::up(), spline.GetWorldVelocity(t)));
        (side > 0 ? right : left)++;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // The kerbs' faces look at the road: from the centre line the face is seen from its front.
    const auto& kerb = sides->subMeshes[0].indices;
    int facesSeen = 0;
    for (std::size_t i = 0; i + 2 < kerb.size(); i += 3) {
        const Vector3 n = sides->normals[kerb[i]];
        if (std::abs(n.y) > 0.5f) continue;  // the kerb's top
        const Vector3 corner = sides->vertices[kerb[i]];
        float t = 0.0f;
        const Vector3 on =
            spline.FindClosestPoint(owner.transform().TransformPoint(corner), t, 2000);
        // The spline's point comes in world space and is brought back into the space of the sides,
        // where the corner and its normal already are. The normal must lean from the corner
        // towards the centre line.
        EXPECT_GT(Vector3::Dot(n, owner.transform().InverseTransformPoint(on) - corner), 0.0f);
        ++facesSeen;
    }
    // Without this the loop would also pass if it had skipped every triangle as a top face.
    EXPECT_GT(facesSeen, 0);
}

TEST_F(RoadMeshTest, WithoutSidesOnlyTheSurfaceIsBuilt) {
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road = MakeRoad(spline, R"("m_sides": false)");
    EXPECT_NE(road.Surface(), nullptr);
    EXPECT_EQ(road.Sides(), nullptr);
    EXPECT_EQ(road.transform().Find("Road Sides"), nullptr);
}

TEST_F(RoadMeshTest, RebuildFollowsAMovedSplineOnTheSameChildren) {
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road = MakeRoad(spline);
    // Kept as a value before the rebuild, since the mesh's own counter is expected to move on.
    const std::uint64_t version = road.Surface()->version();
    spline.transform().SetPosition(Vector3(0, 0, 100));
    road.Rebuild();
    EXPECT_GT(road.Surface()->version(), version);
    // The surface and the sides, as before: a rebuild that added new children instead of refilling
    // these would leave more than two.
    EXPECT_EQ(road.transform().childCount(), 2);
    const Vector3 start =
        SurfaceObject(road).transform().TransformPoint(road.Surface()->vertices[1]);
    // The spline's first point is its local origin, so moving it to (0,0,100) puts the road's
    // first centre vertex exactly there.
    EXPECT_LT(Vector3::Distance(start, Vector3(0, 0, 100)), 1e-3f);
}

TEST_F(RoadMeshTest, ThePictureIsARepeatingCopyOnTheRoadsOwnMaterial) {
    // Has to come before the road is built, because the road looks its picture up while building.
    // This road names no texture and so uses its default.
    Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
    Spline& spline = MakeSpline(FLAT_BEND);
    RoadMesh& road =
        Build<RoadMesh>("Road", R"({"m_spline": {"ref": "Track"}})", {&spline.gameObject()});
    auto* renderer = SurfaceObject(road).GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->hasOwnMaterial());
    const Engine::TexturePtr texture = renderer->sharedMaterial()->mainTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->wrapMode(), Engine::Texture::WrapMode::Repeat);
    // The packaged texture is loaded again and must still clamp. Had the road set repeat on it
    // directly, other users of the same texture would have changed with it.
    const Engine::TexturePtr packaged = Engine::Texture::Load("Meshes/Chase/Road");
    ASSERT_NE(packaged, nullptr);
    EXPECT_EQ(packaged->wrapMode(), Engine::Texture::WrapMode::Clamp) << "the shared one changed";
    EXPECT_EQ(texture->pixels(), packaged->pixels());
}

// What a damaged or half-made road file gets: one log line and a sound default.
struct BadCase {
    const char* name;
    const char* spline;  // null: no spline linked
    // Extra fields for MakeRoad when a spline is given, otherwise the whole content of the road's
    // braces. That is why the case without a spline names m_texture itself.
    std::string fields;
    // Part of the expected log line, matched as a substring.
    const char* logged;
    bool built;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class RoadBadInput : public RoadMeshTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RoadBadInput, IsLoggedAndBuildsWhatItSoundlyCan) {
    const BadCase& c = GetParam();
    // Starts capturing before anything is built, since the lines looked for are written during the
    // build.
    Platform::LogCapture log;
    RoadMesh* road = nullptr;
    if (c.spline) {
        road = &MakeRoad(MakeSpline(c.spline), c.fields);
    } else {
        road = &Build<RoadMesh>("Road", "{" + c.fields + "}");
    }
    EXPECT_TRUE(log.Contains(c.logged)) << "expected a line with '" << c.logged << "'";
    EXPECT_EQ(road->Surface() != nullptr, c.built);
    if (road->Surface()) {
        EXPECT_TRUE(road->Surface()->Valid());
    }
}

// A road with no spline, or with one of no length, gets no surface. The other cases are logged and
// still built. The fine spacing asks for about 300 / 0.0001, some three million sections.
INSTANTIATE_TEST_SUITE_P(
    Files, RoadBadInput,
    ::testing::Values(
        BadCase{"no spline", nullptr, R"("m_texture": "")", "has no spline", false},
        BadCase{"a spline of one point repeated",
                R"({"m_points": [[3,0,3],[3,0,3],[3,0,3],[3,0,3]], "m_modes": [0, 0]})", "",
                "has no length", false},
        BadCase{"a uv length of 0", FLAT_BEND, R"("m_uvLength": 0)", "uv length", true},
        BadCase{"a spacing far too fine", FLAT_BEND, R"("m_sectionSpacing": 0.0001)", "too fine",
                true},
        BadCase{"a missing picture", FLAT_BEND, R"("m_texture": "Meshes/NoSuchRoad")",
                "Meshes/NoSuchRoad", true}));

// 2100 of road at 0.05 would take 42000 steps, more than the limit allows. The count must then be
// exactly the limit, and the last section must still lie at the end of the spline.
TEST_F(RoadMeshTest, ALongRoadFinelyCutStopsAtTheSectionLimit) {
    Platform::LogCapture log;
    Spline& spline = MakeSpline(R"({"m_points": [[0,0,0],[0,0,700],[0,0,1400],[0,0,2100]],
                                    "m_modes": [0, 0]})");
    RoadMesh& road = MakeRoad(spline, R"("m_sectionSpacing": 0.05)");
    EXPECT_EQ(road.Sections().size(), static_cast<std::size_t>(RoadMesh::MAX_SECTIONS));
    EXPECT_TRUE(log.Contains("too fine"));
    // Still the whole road, in longer steps.
    EXPECT_NEAR(road.Sections().back().distance, 2100.0f, 0.5f);
}

}  // namespace
