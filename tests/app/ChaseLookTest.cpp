// The chase's packaged models load as the game will use them (standing on
// their origin, cars facing +z, colours on the side the script put them),
// and the showcase scene draws a day-lit street, not a blank or flat picture.

#include "app/AppTestSupport.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/render/Mesh.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Mesh;
using Engine::Vector3;

const fs::path MODELS = fs::path(POLICE_DEFAULT_RESOURCES_DIR) / "Meshes" / "Chase";

bool IsCar(const std::string& name) {
    for (const char* kind : {"PoliceCar", "Sedan", "Hatchback", "Van"})
        if (name.rfind(kind, 0) == 0) return true;
    return false;
}

// The models of the folder, or only its cars.
std::vector<std::string> PackagedModels(bool carsOnly = false) {
    std::vector<std::string> names;
    if (fs::is_directory(MODELS))
        for (const auto& entry : fs::directory_iterator(MODELS)) {
            const std::string name = entry.path().stem().string();
            if (entry.path().extension() == ".obj" && (!carsOnly || IsCar(name)))
                names.push_back(name);
        }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ModelName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// The mean corner of a named sub-mesh's triangles; nothing when there is none.
std::optional<Vector3> CentreOf(const Mesh& mesh, const std::string& material) {
    for (const Mesh::SubMesh& sub : mesh.subMeshes) {
        if (sub.material != material || sub.indices.empty()) continue;
        Vector3 sum;
        for (std::uint32_t i : sub.indices)
            sum = sum + mesh.vertices[i];
        return sum / static_cast<float>(sub.indices.size());
    }
    return std::nullopt;
}

class PackagedModel : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
    }
    void TearDown() override { Engine::HeadlessHost::Reset(); }
};

TEST_P(PackagedModel, LoadsWholeAndStandsOnItsOrigin) {
    const std::string& name = GetParam();
    Platform::LogCapture log;
    const auto mesh = Mesh::Load("Meshes/Chase/" + name);
    ASSERT_NE(mesh, nullptr) << "logged: " << (log.Lines().empty() ? "" : log.Lines()[0].message);
    std::string error;
    EXPECT_TRUE(mesh->Valid(&error)) << error;
    EXPECT_GT(mesh->triangleCount(), 10u);
    EXPECT_LT(mesh->triangleCount(), 3000u) << "no longer low-poly";
    const Engine::Bounds& b = mesh->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.02f) << "it should stand on the ground at its origin";
    EXPECT_LE(b.min().x, 0.0f);
    EXPECT_GE(b.max().x, 0.0f);
    EXPECT_LE(b.min().z, 0.0f);
    EXPECT_GE(b.max().z, 0.0f);
    EXPECT_LT(b.size().y, 50.0f);
    // The file's normals agree with the triangles' fronts (what culling shows).
    std::size_t against = 0;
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

class PackagedCar : public PackagedModel {};

TEST_P(PackagedCar, IsCarSizedAndFacesForward) {
    const std::string& name = GetParam();
    const auto mesh = Mesh::Load("Meshes/Chase/" + name);
    ASSERT_NE(mesh, nullptr);
    const Vector3 size = mesh->bounds().size();
    EXPECT_GT(size.z, 3.5f);
    EXPECT_LT(size.z, 5.5f);
    EXPECT_GT(size.z, 2.0f * size.x) << "longer than wide, along z";
    const auto head = CentreOf(*mesh, "Headlight");
    const auto tail = CentreOf(*mesh, "Taillight");
    ASSERT_TRUE(head && tail);
    EXPECT_GT(head->z, 1.5f) << "headlights at the front, +z";
    EXPECT_LT(tail->z, -1.5f);
    if (name == "PoliceCar") {
        // Red on the right, as the script places it: the OBJ mirror is undone.
        const auto red = CentreOf(*mesh, "SirenRed");
        const auto blue = CentreOf(*mesh, "SirenBlue");
        ASSERT_TRUE(red && blue);
        EXPECT_GT(red->x, 0.0f);
        EXPECT_LT(blue->x, 0.0f);
        EXPECT_GT(red->y, 1.3f) << "on the roof";
    }
}

INSTANTIATE_TEST_SUITE_P(Chase, PackagedCar, ::testing::ValuesIn(PackagedModels(true)), ModelName);

TEST(PackagedModels, TheSetIsThere) {
    const std::vector<std::string> names = PackagedModels();
    for (const char* expected : {"PoliceCar", "SedanRed", "HatchbackYellow", "VanWhite",
                                 "BuildingTower", "BuildingShop", "TreeRound", "StreetLamp"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

using AppTest::PixelAtFraction;
using AppTest::Rgb;

// The showcase, as a chase camera films it: sky above, the town on both
// sides, the grey road below with the white police car on it.
TEST(ChaseLookScene, DrawsSkyRoadTownAndThePoliceCar) {
    TestSupport::TempDir dir("police-chase-look");
    const fs::path shot = dir.Path() / "shot.png";
    const AppTest::ProcessResult r = AppTest::RunPolice(
        "",
        "--scene ChaseLook --frames 2 --backend off --log --device screenWidth=540 "
        "--device screenHeight=960 --screenshot " +
            shot.string() + " --data-dir " + (dir.Path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    const auto picture = AppTest::ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG";
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);

    const Rgb sky = PixelAtFraction(*picture, 0.5, 0.03);
    EXPECT_GT(sky.b, 200);
    EXPECT_GT(sky.b, sky.r + 40) << "the sky is blue";
    const Rgb road = PixelAtFraction(*picture, 0.3, 0.9);
    EXPECT_NEAR(road.r, road.b, 20) << "asphalt is grey";
    EXPECT_GT(road.r, 50);
    EXPECT_LT(road.r, 140);
    // The police car: bright white pixels around the middle of the lower half.
    int white = 0;
    for (double y = 0.55; y < 0.75; y += 0.005)
        for (double x = 0.35; x < 0.65; x += 0.005) {
            const Rgb p = PixelAtFraction(*picture, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 150) << "no police car where the camera looks";
    // The town: somewhere up the sides, green trees or grass and warm walls.
    int green = 0, warm = 0;
    for (double y = 0.15; y < 0.6; y += 0.005)
        for (double x = 0.0; x < 1.0; x += 0.005) {
            const Rgb p = PixelAtFraction(*picture, x, y);
            if (p.g > p.r + 30 && p.g > p.b + 30) ++green;
            if (p.r > p.b + 50) ++warm;
        }
    EXPECT_GT(green, 100);
    EXPECT_GT(warm, 100);
}

}  // namespace
