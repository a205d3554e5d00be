// Loading a packaged OBJ of 50,000 triangles (a 125 x 200 grid with normals,
// uvs and two materials, written to a temporary resources folder):
//
// Mesh/Load         Mesh::Load from the file, the cache cleared each time:
//                   reading, the checks around the library, its parse,
//                   vertices made per distinct corner, the mesh built;
// Mesh/TinyObjOnly  tinyobjloader alone parsing the same text (and MTL) from
//                   memory, triangulating as it goes: the floor;
// Mesh/Ratios       both in the same loop, the best batch of each;
//                   load_vs_tinyobj is their ratio (what the loader adds).
#include "platform/device/Resources.h"
#include "platform/render/Mesh.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <tiny_obj_loader.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 125;
constexpr int ROWS = 200;
constexpr int TRIANGLES = COLUMNS * ROWS * 2;

const char* const MTL = "newmtl Asphalt\nKd 0.2 0.2 0.22\nnewmtl Paint\nKd 1 1 1\n";

// A gently waved grid, row by row in alternating materials.
std::string GridObj() {
    std::string out = "mtllib Grid.mtl\n";
    out.reserve(4 << 20);
    for (int y = 0; y <= ROWS; ++y)
        for (int x = 0; x <= COLUMNS; ++x)
            out += fmt::format("v {:.4f} {:.4f} {:.4f}\n", x * 0.1, 0.05 * ((x + y) % 7), y * 0.1);
    for (int y = 0; y <= ROWS; ++y)
        for (int x = 0; x <= COLUMNS; ++x)
            out += fmt::format("vt {:.5f} {:.5f}\n", static_cast<double>(x) / COLUMNS,
                               static_cast<double>(y) / ROWS);
    out += "vn 0 1 0\n";
    auto corner = [](int x, int y) {
        const int i = y * (COLUMNS + 1) + x + 1;
        return fmt::format("{}/{}/1", i, i);
    };
    for (int y = 0; y < ROWS; ++y) {
        out += y % 2 ? "usemtl Paint\n" : "usemtl Asphalt\n";
        for (int x = 0; x < COLUMNS; ++x) {
            out +=
                fmt::format("f {} {} {}\n", corner(x, y), corner(x, y + 1), corner(x + 1, y + 1));
            out +=
                fmt::format("f {} {} {}\n", corner(x, y), corner(x + 1, y + 1), corner(x + 1, y));
        }
    }
    return out;
}

// The grid written once into a temporary resources folder, which becomes the root.
struct Fixture {
    std::filesystem::path root;
    std::string text;

    Fixture() {
        char pattern[] = "/tmp/police-mesh-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directories(root / "Meshes");
        text = GridObj();
        std::ofstream(root / "Meshes" / "Grid.obj", std::ios::binary) << text;
        std::ofstream(root / "Meshes" / "Grid.mtl", std::ios::binary) << MTL;
        Platform::Resources::SetRoot(root);
    }
    ~Fixture() {
        Platform::Resources::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::size_t LoadMesh() {
    Engine::Mesh::ClearLoaded();
    const Engine::MeshPtr mesh = Engine::Mesh::Load("Meshes/Grid");
    if (!mesh) return 0;
    return mesh->triangleCount();
}

std::size_t ParseWithTinyObj(const std::string& text) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings, errors;
    std::istringstream in(text);
    std::istringstream mtl(MTL);
    tinyobj::MaterialStreamReader reader(mtl);
    tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &errors, &in, &reader);
    std::size_t triangles = 0;
    for (const auto& shape : shapes)
        triangles += shape.mesh.num_face_vertices.size();
    return triangles;
}

void BM_MeshLoad(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        const std::size_t triangles = LoadMesh();
        if (triangles != TRIANGLES) {
            state.SkipWithError("the grid did not load");
            break;
        }
    }
    state.counters["triangles"] = TRIANGLES;
}
BENCHMARK(BM_MeshLoad)->Name("Mesh/Load")->Unit(benchmark::kMillisecond);

void BM_TinyObjOnly(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseWithTinyObj(text));
    state.counters["triangles"] = TRIANGLES;
}
BENCHMARK(BM_TinyObjOnly)->Name("Mesh/TinyObjOnly")->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// The best of many runs: on a shared machine, the figure least disturbed by other load.
struct BestTime {
    double best = 1e300;
    template <class F>
    void Run(F&& f) {
        const auto start = Clock::now();
        f();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
};

void BM_MeshRatios(benchmark::State& state) {
    const std::string& text = fixture().text;
    BestTime load, tiny;
    for (auto _ : state) {
        load.Run([] { benchmark::DoNotOptimize(LoadMesh()); });
        tiny.Run([&text] { benchmark::DoNotOptimize(ParseWithTinyObj(text)); });
    }
    state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["load_ms"] = load.best * 1e3;
    state.counters["tinyobj_ms"] = tiny.best * 1e3;
    state.counters["load_vs_tinyobj"] = load.best / tiny.best;
}
BENCHMARK(BM_MeshRatios)->Name("Mesh/Ratios")->Unit(benchmark::kMillisecond);

}  // namespace
