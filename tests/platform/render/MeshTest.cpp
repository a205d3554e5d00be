/*
 * Covers mesh data from three sources: the built-in shapes, meshes filled in at run time, and OBJ
 * text read from files or from memory. The tests check counts, bounds, normals and winding, what
 * the validity check reports, and the one log line a broken file leaves. Loaded files are cached
 * by path and the loader's limits are shared by the whole process, so the common fixture restores
 * both after each test. Tables of cases drive the shapes, the damaged meshes and the broken files.
 */
#include "RenderTestSupport.h"

#include "platform/device/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/ObjLoader.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using Engine::Bounds;
using Engine::Color;
using Engine::Mesh;
using Engine::MeshPtr;
using Engine::ObjLoader;
using Engine::Vector3;

namespace {

// Every triangle's front (Cross(b - a, c - a)) on the side its corners'
// normals point to, and every normal of unit length.
::testing::AssertionResult FrontsMatchNormals(const Mesh& mesh) {
    // The tolerance allows for rounding in normals that were worked out or read from text.
    for (const Vector3& n : mesh.normals)
        if (std::fabs(n.magnitude() - 1.0f) > 1e-4f)
            return ::testing::AssertionFailure() << "a normal of length " << n.magnitude();
    for (std::size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        // The indices are used without a range check, so the mesh passed in must have them in
        // range and must hold a normal for each vertex.
        const auto& idx = mesh.subMeshes[s].indices;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vector3& a = mesh.vertices[idx[i]];
            const Vector3 front =
                Vector3::Cross(mesh.vertices[idx[i + 1]] - a, mesh.vertices[idx[i + 2]] - a);
            // Zero counts as a failure too, so a triangle with no area, whose cross product is the
            // zero vector, is reported as well.
            for (int k = 0; k < 3; ++k)
                if (Vector3::Dot(front, mesh.normals[idx[i + k]]) <= 0.0f)
                    return ::testing::AssertionFailure() << "triangle " << i / 3 << " of sub-mesh "
                                                         << s << " faces away from its normals";
        }
    }
    return ::testing::AssertionSuccess();
}

class MeshTest : public RenderTest::RenderFixture {
protected:
    void TearDown() override {
        // The default limits come back here. A test that lowered them to two triangles, say, would
        // otherwise make later tests fail on files that are sound.
        ObjLoader::SetLimits({});
        Mesh::ClearLoaded();
        RenderFixture::TearDown();
    }
};

// One row per built-in shape. The size is that of the mesh itself, with no transform applied.
struct PrimitiveCase {
    const char* name;
    Mesh::Primitive primitive;
    std::size_t vertices;
    std::size_t triangles;
    Vector3 size;
};

// GoogleTest finds this by its name and argument types, and then shows the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from the GoogleTest base class, so the parameter is added through
// the interface class; TestWithParam would bring in that base a second time.
class PrimitiveTest : public MeshTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveTest, ShapeCountsBoundsAndOutwardFronts) {
    const PrimitiveCase& c = GetParam();
    const MeshPtr mesh = Mesh::Get(c.primitive);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Mesh::Get(c.primitive), mesh);  // made once
    std::string why;
    EXPECT_TRUE(mesh->Valid(&why)) << why;
    EXPECT_EQ(mesh->vertices.size(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_EQ(mesh->subMeshes[0].color, Color::white());
    EXPECT_EQ(mesh->bounds().center, Vector3::zero());
    EXPECT_EQ(mesh->bounds().size(), c.size);
    // These two stop the test on a mismatch, because the loop below indexes all three arrays with
    // the same number.
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
    EXPECT_TRUE(FrontsMatchNormals(*mesh));
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const Vector3& v = mesh->vertices[i];
        const Vector3& n = mesh->normals[i];
        // The quad lies in a plane through the origin, so the product of a corner and its normal
        // is zero and says nothing about direction. Its normal is therefore compared outright,
        // whereas the box and the cylinder surround the origin and can use the sign of that
        // product.
        if (c.primitive == Mesh::Primitive::Quad) {
            EXPECT_EQ(n, Vector3::back()) << "vertex " << i;
            // u right and v up as seen from the front.
            EXPECT_NEAR(mesh->uv[i].x, v.x + 0.5f, 1e-6f);
            // The corner at (-0.5, -0.5) has to get uv (0, 0), and the one at (0.5, 0.5) uv (1,
            // 1).
            EXPECT_NEAR(mesh->uv[i].y, v.y + 0.5f, 1e-6f);
        } else {
            EXPECT_GT(Vector3::Dot(n, v), 0.0f) << "vertex " << i << " has an inward normal";
        }
        EXPECT_TRUE(mesh->uv[i].x >= 0 && mesh->uv[i].x <= 1 && mesh->uv[i].y >= 0 &&
                    mesh->uv[i].y <= 1);
    }
}

// The box has 6 faces of 4 vertices and 2 triangles, which makes 24 and 12. The cylinder has 2
// rings of 17 plus 2 caps of 17, which makes 68 vertices, and 16 * 2 side triangles plus 2 * 16 in
// the caps, which makes 64.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"Box", Mesh::Primitive::Box, 24, 12, {1, 1, 1}},
                      PrimitiveCase{"Quad", Mesh::Primitive::Quad, 4, 2, {1, 1, 0}},
                      // 17 side vertices a ring (the seam twice), two caps of 16 and a centre.
                      PrimitiveCase{"Cylinder", Mesh::Primitive::Cylinder, 68, 64, {1, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshTest, BoxFacesAreFlatAndCylinderSidesSmooth) {
    const MeshPtr box = Mesh::Get(Mesh::Primitive::Box);
    for (std::size_t i = 0; i < box->vertices.size(); ++i) {
        // A flat face's normal is the axis its corners sit furthest along.
        const Vector3& n = box->normals[i];
        // For a corner (0.5, -0.5, 0.5) with the normal (1, 0, 0) this is 0.5. A normal smoothed
        // over the three faces that meet there would give about 0.87, so shared corners would show
        // up here.
        EXPECT_FLOAT_EQ(Vector3::Dot(n, box->vertices[i]), 0.5f) << "vertex " << i;
    }
    const MeshPtr cylinder = Mesh::Get(Mesh::Primitive::Cylinder);
    for (std::size_t i = 0; i < cylinder->vertices.size(); ++i) {
        const Vector3& v = cylinder->vertices[i];
        const Vector3& n = cylinder->normals[i];
        // The side runs straight up, so its normals have no Y part at all, while those of the caps
        // have nothing else. That is enough to tell the two kinds of vertex apart.
        if (n.y == 0.0f) {
            // A side vertex: its normal points straight out from the axis.
            EXPECT_EQ(n, Vector3(v.x, 0, v.z).normalized()) << "vertex " << i;
        } else {
            // The caps sit at y = 1 and y = -1, so the height of a cap vertex is also the Y of its
            // unit normal.
            EXPECT_EQ(n, Vector3(0, v.y, 0)) << "cap vertex " << i;
        }
    }
    // An unknown value gives the box.
    EXPECT_EQ(Mesh::Get(static_cast<Mesh::Primitive>(7)), box);
}

TEST_F(MeshTest, RunTimeMeshIdsVersionsBoundsAndNormals) {
    auto a = Mesh::Create("A");
    auto b = Mesh::Create("B");
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a->id(), Mesh::Get(Mesh::Primitive::Box)->id());
    a->vertices = {{0, 0, 0}, {0, 2, 0}, {4, 0, 0}};
    a->subMeshes.push_back({{0, 1, 2}, Color::red(), "Paint"});
    // Taken as a copy before the change is marked, since what matters is that the number grows and
    // not which number it is.
    const auto version = a->version();
    a->MarkChanged();
    EXPECT_GT(a->version(), version);
    EXPECT_EQ(a->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(a->bounds().max(), Vector3(4, 2, 0));
    a->RecalculateNormals();
    // (0,2,0) x (4,0,0) points to -Z: that side is the front.
    for (const Vector3& n : a->normals)
        EXPECT_EQ(n, Vector3(0, 0, -1));

    // A tiny triangle still gets unit normals.
    auto tiny = Mesh::Create();
    // Edges of 1e-4 have a cross product of length about 1e-8. Normalising that with a cut-off for
    // small vectors would give a zero normal, so this triangle shows that small faces keep theirs.
    tiny->vertices = {{0, 0, 0}, {0, 1e-4f, 0}, {1e-4f, 0, 0}};
    tiny->subMeshes.push_back({{0, 1, 2}});
    tiny->RecalculateNormals();
    EXPECT_EQ(tiny->normals[0], Vector3(0, 0, -1));
}

// The damage is a plain function pointer, so the lambdas in the table cannot capture anything. The
// text is only a part of the expected message.
struct InvalidCase {
    const char* name;
    void (*damage)(Mesh&);
    const char* says;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidMeshTest : public MeshTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidMeshTest, ValidSaysWhatIsWrong) {
    auto mesh = Mesh::Create();
    mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh->subMeshes.push_back({{0, 1, 2}});
    std::string why;
    // The mesh must be sound to begin with, or the failure below could not be put down to the
    // damage.
    ASSERT_TRUE(mesh->Valid(&why)) << why;
    GetParam().damage(*mesh);
    EXPECT_FALSE(mesh->Valid(&why));
    EXPECT_THAT(why, ::testing::HasSubstr(GetParam().says));
    // What it is built from is still safe to work on.
    mesh->RecalculateNormals();
    // No result is compared here. Both calls just have to get through an index past the end, a
    // fourth index that belongs to no triangle, a NaN position and arrays of the wrong length.
    mesh->RecalculateBounds();
}

// The mesh has three vertices, so 3 is the first index out of range, and a fourth index leaves a
// triangle unfinished. It starts with no normals or colours and is valid that way, but once such
// an array has entries it needs one per vertex: 1 and 4 are both wrong for 3.
INSTANTIATE_TEST_SUITE_P(
    Damage, InvalidMeshTest,
    ::testing::Values(
        InvalidCase{"IndexPastEnd", [](Mesh& m) { m.subMeshes[0].indices[2] = 3; },
                    "vertex 3 of 3"},
        InvalidCase{"NotThreeATriangle", [](Mesh& m) { m.subMeshes[0].indices.push_back(0); },
                    "4 indices"},
        InvalidCase{"PositionNotFinite",
                    [](Mesh& m) { m.vertices[1].y = std::numeric_limits<float>::quiet_NaN(); },
                    "vertex 1 is not finite"},
        InvalidCase{"NormalsShort",
                    [](Mesh& m) {
                        m.normals = {{0, 0, 1}};
                    },
                    "1 normals"},
        InvalidCase{"ColoursLong", [](Mesh& m) { m.colors.assign(4, Color::white()); },
                    "4 colours"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshTest, CubeFileGivesOneSubMeshPerMaterialInItsColour) {
    const MeshPtr cube = Mesh::Load("Meshes/Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name(), "Cube");
    std::string why;
    EXPECT_TRUE(cube->Valid(&why)) << why;
    // 8 corners, each on three faces with its own normal and uv.
    EXPECT_EQ(cube->vertices.size(), 24u);
    EXPECT_EQ(cube->triangleCount(), 12u);
    EXPECT_EQ(cube->bounds().center, Vector3::zero());
    EXPECT_EQ(cube->bounds().size(), Vector3::one());
    // Mirroring a single axis turns the winding of a triangle round. The fronts and the normals
    // agree here only if the order of the corners is reversed along with it.
    EXPECT_TRUE(FrontsMatchNormals(*cube));

    struct Face {
        const char* material;
        Color color;
        Vector3 normal;
    };
    // The file is right-handed: mirrored on X, its right face is on the left here.
    const Face faces[] = {
        {"Right", {1, 0, 0}, {-1, 0, 0}}, {"Left", {0, 1, 0}, {1, 0, 0}},
        {"Top", {0, 0, 1}, {0, 1, 0}},    {"Bottom", {1, 1, 0}, {0, -1, 0}},
        {"Back", {0, 1, 1}, {0, 0, 1}},   {"Front", {1, 0, 1, 0.5f}, {0, 0, -1}},
    };
    ASSERT_EQ(cube->subMeshes.size(), 6u);
    // The sub-meshes are compared by position, so their order counts as well as their contents.
    for (std::size_t i = 0; i < 6; ++i) {
        const Mesh::SubMesh& sub = cube->subMeshes[i];
        SCOPED_TRACE(faces[i].material);
        EXPECT_EQ(sub.material, faces[i].material);
        EXPECT_EQ(sub.color, faces[i].color);
        ASSERT_EQ(sub.indices.size(), 6u);
        for (const std::uint32_t v : sub.indices) {
            EXPECT_EQ(cube->normals[v], faces[i].normal);
            // Checks the positions against the mirrored normals: every corner of a face lies half
            // a unit out along that face's normal. Mirroring one without the other would give -0.5
            // on the left and right faces.
            EXPECT_FLOAT_EQ(Vector3::Dot(cube->vertices[v], faces[i].normal), 0.5f);
        }
    }
}

TEST_F(MeshTest, FaceWithoutNormalsIsCutIntoAFanWithNormalsMadeFromIt) {
    // A pentagon facing +Z, with vertex colours and CRLF line ends.
    const MeshPtr mesh = Mesh::Load("Meshes/Pentagon");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices.size(), 5u);
    // A fan over 5 corners makes 5 - 2 = 3 triangles and needs no vertices beyond the corners
    // themselves.
    EXPECT_EQ(mesh->triangleCount(), 3u);
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_EQ(mesh->subMeshes[0].material, "");
    EXPECT_EQ(mesh->subMeshes[0].color, Color::white());
    // Missing normals are made from the face, but missing uvs stay missing: the array is empty and
    // not filled with zeros.
    EXPECT_TRUE(mesh->uv.empty());
    ASSERT_EQ(mesh->normals.size(), 5u);
    for (const Vector3& n : mesh->normals)
        EXPECT_EQ(n, Vector3(0, 0, 1));
    EXPECT_TRUE(FrontsMatchNormals(*mesh));
    ASSERT_EQ(mesh->colors.size(), 5u);
    EXPECT_EQ(mesh->colors[0], Color::red());
    EXPECT_EQ(mesh->vertices[0], Vector3(-1, 0, 0));  // mirrored
}

TEST_F(MeshTest, LoadedMeshesAreSharedUntilCleared) {
    const MeshPtr a = Mesh::Load("Meshes/Cube");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Mesh::Load("Meshes/Cube"), a);
    EXPECT_EQ(Mesh::Load("Meshes/Cube.obj"), Mesh::Load("Meshes/Cube.obj"));
    // An engine reset forgets them; the next load reads the file again.
    Engine::HeadlessHost::Reset();
    Engine::RegisterRenderTypes();
    const MeshPtr b = Mesh::Load("Meshes/Cube");
    ASSERT_NE(b, nullptr);
    // The first mesh is still held by this test, so it outlives the cache and its address cannot
    // be taken by the new one. Different pointers therefore do mean a second load.
    EXPECT_NE(b, a);
    EXPECT_NE(b->id(), a->id());

    // The game's own packaged cube.
    Platform::Resources::Reset();
    // The cache goes by path, and the packaged cube has the same path as the fixture's. Without
    // clearing, the load below would return the mesh read from the fixture folder.
    Mesh::ClearLoaded();
    const MeshPtr packaged = Mesh::Load("Meshes/Cube");
    ASSERT_NE(packaged, nullptr);
    EXPECT_EQ(packaged->triangleCount(), 12u);
    EXPECT_EQ(packaged->bounds().size(), Vector3::one());
}

// One file that must be refused, the limits it is read under, and two pieces of the log line it
// must leave.
struct BrokenCase {
    const char* name;
    const char* path;
    // In order, the most vertices, triangles and sub-meshes, as the limit cases in the table use
    // them.
    ObjLoader::Limits limits;
    // Where the log line says it went wrong, and what it says.
    const char* where;
    const char* says;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenObjTest : public MeshTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenObjTest, LogsTheFileAndLineOnceAndGivesNull) {
    const BrokenCase& c = GetParam();
    // Set before the first load, because the second one gets the remembered failure and does not
    // read the file again.
    ObjLoader::SetLimits(c.limits);
    Platform::LogCapture capture;
    EXPECT_EQ(Mesh::Load(c.path), nullptr);
    EXPECT_EQ(Mesh::Load(c.path), nullptr);  // known to be broken: not read or logged again
    const auto lines = capture.Lines();
    // Exactly one line for two loads is what shows that the failure was remembered. The assertion
    // also guards the indexing below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Platform::LogLevel::Error);
    // The quoted path is the one the caller asked for, without an extension. The place of the
    // fault is matched separately, as it may be in the material file and not in the OBJ.
    EXPECT_THAT(lines[0].message, ::testing::HasSubstr(std::string("'") + c.path + "'"));
    EXPECT_THAT(lines[0].message, ::testing::HasSubstr(c.where));
    EXPECT_THAT(lines[0].message, ::testing::HasSubstr(c.says));
}

// The loader's default limits, for the rows whose fault lies in the file and not in its size.
constexpr ObjLoader::Limits FULL{};

// A place such as "NaN.obj:2:" ends in the line at fault. A missing file and a file with no faces
// have no such line, so their places have a colon and a space after the file name. In the last
// four rows the file is sound and a limit is set one below what it needs.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenObjTest,
    ::testing::Values(
        BrokenCase{"Missing", "Meshes/Absent", FULL, "Meshes/Absent.obj: ", "no such"},
        BrokenCase{"IndexPastEnd", "Meshes/IndexPastEnd", FULL,
                   "IndexPastEnd.obj:5:", "vertex position that is not there (the file has 3)"},
        BrokenCase{"IndexPastEndCrlf", "Meshes/IndexPastEndCrlf", FULL,
                   "IndexPastEndCrlf.obj:5:", "vertex position"},
        // The library would drop this quad quietly.
        BrokenCase{"QuadIndexPastEnd", "Meshes/QuadIndexPastEnd", FULL,
                   "QuadIndexPastEnd.obj:5:", "vertex position"},
        BrokenCase{"NegativeIndexBeforeStart", "Meshes/NegativeIndex", FULL,
                   "NegativeIndex.obj:4:", "vertex position"},
        BrokenCase{"NormalIndexPastEnd", "Meshes/NormalIndexPastEnd", FULL,
                   "NormalIndexPastEnd.obj:5:", "normal that is not there (the file has 1)"},
        BrokenCase{"IndexZero", "Meshes/IndexZero", FULL, "IndexZero.obj:4:", "index 0"},
        BrokenCase{"IndexPastInt", "Meshes/IndexTooLarge", FULL,
                   "IndexTooLarge.obj:4:", "out of range"},
        // The library would read "nan" as 0.
        BrokenCase{"NaN", "Meshes/NaN", FULL, "NaN.obj:2:", "'nan' is not a finite number"},
        BrokenCase{"PastFloat", "Meshes/Overflow", FULL, "Overflow.obj:3:", "not a finite number"},
        BrokenCase{"ShortVertex", "Meshes/ShortVertex", FULL,
                   "ShortVertex.obj:2:", "needs 3 to 7 numbers, found 2"},
        BrokenCase{"TwoCornerFace", "Meshes/TwoCorners", FULL,
                   "TwoCorners.obj:3:", "needs 3 corners"},
        BrokenCase{"NoFaces", "Meshes/NoFaces", FULL, "NoFaces.obj: ", "no faces"},
        BrokenCase{"MissingMtl", "Meshes/MissingMtl", FULL,
                   "MissingMtl.obj:2:", "'Nowhere.mtl' cannot be read: not found"},
        BrokenCase{"MtlClimbsOut", "Meshes/MtlOutside", FULL,
                   "MtlOutside.obj:2:", "beside the OBJ"},
        BrokenCase{"MtlAbsolute", "Meshes/MtlAbsolute", FULL,
                   "MtlAbsolute.obj:1:", "beside the OBJ"},
        BrokenCase{"MtlNaN", "Meshes/NaNColour", FULL,
                   "Meshes/NaNColour.mtl:4:", "'nan' is not a finite number"},
        BrokenCase{"MaterialNotInMtl", "Meshes/UnknownMaterial", FULL,
                   "UnknownMaterial.obj:7:", "'Chrome'"},
        BrokenCase{"TooManyPositionsDeclared",
                   "Meshes/ThreeMaterials",
                   {3, 100, 100},
                   "ThreeMaterials.obj:5:",
                   "more than 3 vertex positions"},
        BrokenCase{"TooManyVerticesMade",
                   "Meshes/GeneratesVertices",
                   {5, 100, 100},
                   "GeneratesVertices.obj:11:",
                   "more than 5 vertices"},
        BrokenCase{"TooManyTriangles",
                   "Meshes/ThreeMaterials",
                   {100, 2, 100},
                   "ThreeMaterials.obj:11:",
                   "more than 2 triangles"},
        BrokenCase{"TooManySubMeshes",
                   "Meshes/ThreeMaterials",
                   {100, 100, 2},
                   "ThreeMaterials.obj:11:",
                   "more than 2 materials"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshTest, FilesWithinTheLimitsLoad) {
    // The limit cases' files themselves are sound.
    ObjLoader::SetLimits({4, 3, 3});
    // The limits are inclusive: a file that uses exactly as much as is allowed still loads. This
    // one passes with 4 vertices, 3 triangles and 3 sub-meshes, and is refused in the table above
    // when one of them is lowered by one.
    const MeshPtr three = Mesh::Load("Meshes/ThreeMaterials");
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->subMeshes.size(), 3u);
    EXPECT_EQ(three->subMeshes[0].color, Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(three->subMeshes[2].color, Color(0, 0, 0, 0.25f));
    ObjLoader::SetLimits({6, 3, 3});
    const MeshPtr made = Mesh::Load("Meshes/GeneratesVertices");
    ASSERT_NE(made, nullptr);
    // Six vertices come out although the file stays within five positions: with a limit of 5 it is
    // the vertices made that are refused, not the positions. A position used with different uvs
    // needs a vertex for each pairing.
    EXPECT_EQ(made->vertices.size(), 6u);
    EXPECT_EQ(made->uv.size(), 6u);
}

TEST_F(MeshTest, ReadingTextDirectlyUsesTheGivenMaterialSource) {
    const std::string obj = "mtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Blue\nf 1 2 3\n";
    std::string asked;
    // Stands in for the files beside an OBJ. It is given the name from the mtllib line, returns
    // the text of the material file, and passes back a name for that text in its second argument.
    // The third is left alone, as this source does not fail.
    const ObjLoader::MtlSource source = [&asked](const std::string& name, std::string& file,
                                                 std::string&) -> std::optional<std::string> {
        asked = name;
        file = "in memory";
        return std::string("newmtl Blue\nKd 0 0 1\n");
    };
    ObjLoader::Error error;
    // Reads straight from the string, so neither the resource folder nor the cache of loaded
    // meshes is needed.
    auto mesh = ObjLoader::Read(obj, "Tri", "tri.obj", source, error);
    ASSERT_NE(mesh, nullptr) << error.Describe();
    EXPECT_EQ(asked, "a.mtl");
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_EQ(mesh->subMeshes[0].color, Color::blue());
    // A run-time mesh from text may be changed and marked.
    mesh->vertices[0] = {-5, 0, 0};
    // The triangle as read spans x from -1 to 0, so the -5 below can only come from bounds taken
    // again after the change.
    mesh->MarkChanged();
    EXPECT_EQ(mesh->bounds().min().x, -5.0f);
}

}  // namespace
