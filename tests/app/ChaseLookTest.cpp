// The chase's packaged models load as the game will use them (standing on
// their origin, cars facing +z, colours on the side the script put them).
// How the first chase draws them is FirstChaseRunTest's.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Mesh;
using Engine::Vector3;

const fs::path MODELS = fs::path(POLICE_DEFAULT_RESOURCES_DIR) / "Meshes" / "Chase";

// Matches by prefix, so "SedanRed" and "VanWhite" are cars and "Tram" is not. A new kind of car
// has to be added here, or PackagedCar will not check it.
bool IsCar(const std::string& name) {
    for (const char* kind : {"PoliceCar", "Sedan", "Hatchback", "Van"})
        if (name.rfind(kind, 0) == 0) return true;
    return false;
}

// The models of the folder, or only its cars.
std::vector<std::string> PackagedModels(bool carsOnly = false) {
    std::vector<std::string> names;
    // directory_iterator throws on a missing folder; with this check the list is just empty and
    // TheSetIsThere names what is absent.
    if (fs::is_directory(MODELS))
        for (const auto& entry : fs::directory_iterator(MODELS)) {
            const std::string name = entry.path().stem().string();
            if (entry.path().extension() == ".obj" && (!carsOnly || IsCar(name)))
                names.push_back(name);
        }
    // Directory order is unspecified; sorting keeps the order of the generated tests the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The file's stem becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores, as GoogleTest demands.
std::string ModelName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// The mean corner of a named sub-mesh's triangles; nothing when there is none.
std::optional<Vector3> CentreOf(const Mesh& mesh, const std::string& material) {
    for (const Mesh::SubMesh& sub : mesh.subMeshes) {
        if (sub.material != material || sub.indices.empty()) continue;
        Vector3 sum;
        // Sums over indices, not distinct vertices, so a shared corner weighs once per triangle:
        // in a quad of two triangles, the two corners on the diagonal count twice among six.
        for (std::uint32_t i : sub.indices)
            sum = sum + mesh.vertices[i];
        return sum / static_cast<float>(sub.indices.size());
    }
    return std::nullopt;
}

class PackagedModel : public ::testing::TestWithParam<std::string> {
protected:
    // Starts each model from reset host and resource state, so that one case does not lean on what
    // an earlier one left behind.
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
    }
    void TearDown() override { Engine::HeadlessHost::Reset(); }
};

TEST_P(PackagedModel, LoadsWholeAndStandsOnItsOrigin) {
    const std::string& name = GetParam();
    // Must exist before the load, so that a failure message can quote the first line logged during
    // it.
    Platform::LogCapture log;
    const auto mesh = Mesh::Load("Meshes/Chase/" + name);
    ASSERT_NE(mesh, nullptr) << "logged: " << (log.Lines().empty() ? "" : log.Lines()[0].message);
    std::string error;
    EXPECT_TRUE(mesh->Valid(&error)) << error;
    EXPECT_GT(mesh->triangleCount(), 10u);
    EXPECT_LT(mesh->triangleCount(), 3000u) << "no longer low-poly";
    const Engine::Bounds& b = mesh->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.02f) << "it should stand on the ground at its origin";
    // The origin only has to lie within the footprint, not at its centre: x from -1 to 3 passes, x
    // from 1 to 3 does not.
    EXPECT_LE(b.min().x, 0.0f);
    EXPECT_GE(b.max().x, 0.0f);
    EXPECT_LE(b.min().z, 0.0f);
    EXPECT_GE(b.max().z, 0.0f);
    EXPECT_LT(b.size().y, 50.0f);
    // The file's normals agree with the triangles' fronts (what culling shows).
    std::size_t against = 0;
    // The cross product of two edges gives the side a triangle faces by its winding. Corners
    // (0,0,0), (1,0,0), (0,1,0) give (0,0,1): a stored normal of (0,0,1) has dot product 1 and
    // agrees, (0,0,-1) gives -1 and is counted. A triangle without area gives 0 and is counted
    // too. Only the first corner's normal is compared.
    for (const Mesh::SubMesh& sub : mesh->subMeshes)
        for (std::size_t i = 0; i + 2 < sub.indices.size(); i += 3) {
            const Vector3 a = mesh->vertices[sub.indices[i]];
            const Vector3 face = Vector3::Cross(mesh->vertices[sub.indices[i + 1]] - a,
                                                mesh->vertices[sub.indices[i + 2]] - a);
            if (Vector3::Dot(face, mesh->normals[sub.indices[i]]) <= 0.0f) ++against;
        }
    EXPECT_EQ(against, 0u) << "triangles turned away from their normals";
}

INSTANTIATE_TEST_SUITE_P(Chase, PackagedModel, ::testing::ValuesIn(PackagedModels()), ModelName);

// A suite of its own, so the car checks run over the shorter list while keeping the same set-up
// and tear-down.
class PackagedCar : public PackagedModel {};

TEST_P(PackagedCar, IsCarSizedAndFacesForward) {
    const std::string& name = GetParam();
    const auto mesh = Mesh::Load("Meshes/Chase/" + name);
    ASSERT_NE(mesh, nullptr);
    const Vector3 size = mesh->bounds().size();
    EXPECT_GT(size.z, 3.5f);
    EXPECT_LT(size.z, 5.5f);
    // A car 4.5 long must be narrower than 2.25, which also fails a model lying along x.
    EXPECT_GT(size.z, 2.0f * size.x) << "longer than wide, along z";
    const auto head = CentreOf(*mesh, "Headlight");
    const auto tail = CentreOf(*mesh, "Taillight");
    // Both must be present before they are dereferenced below; a renamed material stops the test
    // here.
    ASSERT_TRUE(head && tail);
    EXPECT_GT(head->z, 1.5f) << "headlights at the front, +z";
    EXPECT_LT(tail->z, -1.5f);
    if (name == "PoliceCar") {
        // Red on the right, as the script places it: the OBJ mirror is undone.
        const auto red = CentreOf(*mesh, "SirenRed");
        // A model mirrored in x would swap the signs of both lamps, which the size and headlight
        // checks cannot notice.
        const auto blue = CentreOf(*mesh, "SirenBlue");
        ASSERT_TRUE(red && blue);
        EXPECT_GT(red->x, 0.0f);
        EXPECT_LT(blue->x, 0.0f);
        EXPECT_GT(red->y, 1.3f) << "on the roof";
    }
}

INSTANTIATE_TEST_SUITE_P(Chase, PackagedCar, ::testing::ValuesIn(PackagedModels(true)), ModelName);

// The suites above run only over files they find, so a lost model would merely mean fewer cases.
// This fixed list makes the loss a failure; extra models are accepted.
TEST(PackagedModels, TheSetIsThere) {
    const std::vector<std::string> names = PackagedModels();
    for (const char* expected :
         {"PoliceCar", "SedanRed", "HatchbackYellow", "VanWhite", "BuildingTower", "BuildingShop",
          "TreeRound", "StreetLamp", "TownhouseOchre", "TownhouseShop", "Church", "Tram"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

}  // namespace
