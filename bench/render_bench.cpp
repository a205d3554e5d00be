// Cost of drawing, on the phone's 1080 x 1920 screen: a frame of 200 UI
// elements (150 images, some filled or see-through, and 50 texts) over 500
// boxes on a road seen by a perspective camera with a sun, ambient light
// and fog, drawn with OpenGL ES 3 (Mesa's llvmpipe when headless) into an
// off-screen framebuffer; each drawn frame is waited for (glFinish).
//
// BM_Render_DrawFrame          one frame drawn (world and UI; the layout was
//                              done by the frame before), counters: faces
//                              and UI items drawn, vs_software its time over
//                              the same frame on the SDL software renderer
//                              this replaced (30 ms, measured before the change);
// BM_Render_RoadOnGround       ground, a road and its lane line and nothing
//                              else, the chase's first content (vs_frame:
//                              its time over a 60 Hz frame);
// BM_Render_Mesh50k            one mesh of 50,000 triangles (a rippled sheet
//                              filling the view), lit and fogged: goal under
//                              a 60 Hz frame (16.6 ms), counter vs_frame;
// BM_Render_FullScreenPass     one opaque 1080 x 1920 picture drawn over the
//                              whole surface and nothing else: the baseline
//                              of a frame (what llvmpipe takes to fill the
//                              screen once with a textured pass);
// BM_Render_ChaseFrame         the first chase of the packaged game as a player
//                              sees it mid-chase (the game run in process
//                              offline, PLAY tapped, the accelerator held),
//                              one frame drawn: goal within 3 times the
//                              full-screen pass (vs_full_screen_pass);
// BM_Render_EncodePng          one drawn frame encoded as a PNG (what each
//                              writer thread spends on a picture);
// BM_Render_HeadlessFrame      one engine frame of the same scene with
//                              nothing drawn: what renderers cost headless;
// BM_Render_HeadlessFrameEmpty the same frame without the 500 boxes: the
//                              baseline (renderers_vs_empty is their ratio);
// BM_Render_ScreenshotRun      100 frames saving every 10th as a PNG (and
//                              waiting for the files), against the same 100
//                              frames saving nothing; overhead_vs_drawing is
//                              the difference over the cost of drawing those
//                              10 frames (1: the pictures cost only their drawing),
//                              main_thread_vs_drawing the same on the main
//                              thread's CPU time (apart from waits for cores).
#include "app/PoliceApp.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/UI/PopUpBase.h"
#include "core/Ziroduzi.h"
#include "platform/camera/Camera.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Screen.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;
using Engine::UI::RectTransform;

constexpr int BOXES = 500;
constexpr int UI_IMAGES = 150;
constexpr int UI_TEXTS = 50;
constexpr double DT = 1.0 / 60.0;

void BuildWorld(bool boxes) {
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    cam->transform().SetPositionAndRotation({0, 9, -22}, Engine::Quaternion::Euler(18, 0, 0));
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->SetClearFlags(Engine::Camera::ClearFlags::Skybox);
    Engine::RenderSettings::SetSkybox(Engine::Material::Create({0.45f, 0.65f, 0.9f}, "Sky"));
    Engine::RenderSettings::SetFog(true);
    Engine::RenderSettings::SetFogMode(Engine::RenderSettings::FogMode::Linear);
    Engine::RenderSettings::SetFogStartDistance(40.0f);
    Engine::RenderSettings::SetFogEndDistance(160.0f);
    Engine::RenderSettings::SetFogColor({0.6f, 0.7f, 0.85f});
    auto* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Engine::Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Engine::Light>();
    if (!boxes) return;
    auto* road = GameObject::Create("Road")->AddComponent<Engine::MeshRenderer>();
    road->SetPrimitive(Engine::MeshRenderer::Primitive::Quad);
    road->transform().SetPositionAndRotation({0, 0, 60}, Engine::Quaternion::Euler(90, 0, 0));
    road->transform().SetLocalScale({12, 160, 1});
    road->SetSharedMaterial(Engine::Material::Create({0.25f, 0.25f, 0.28f}, "Road"));
    std::vector<Engine::Material*> paints;
    for (const Color& c :
         {Color(0.8f, 0.1f, 0.1f), Color(0.1f, 0.3f, 0.8f), Color(0.9f, 0.9f, 0.9f),
          Color(0.2f, 0.6f, 0.2f), Color(0.9f, 0.7f, 0.1f)})
        paints.push_back(Engine::Material::Create(c));
    // Twenty columns either side of the road, twenty-five rows deep.
    for (int i = 0; i < BOXES; ++i) {
        const int column = i % 20, row = i / 20;
        const float x = (column < 10 ? -8.0f - column * 2.2f : 8.0f + (column - 10) * 2.2f);
        const float height = 1.0f + static_cast<float>((i * 7) % 5);
        auto* box = GameObject::Create("Box")->AddComponent<Engine::MeshRenderer>();
        box->transform().SetPosition({x, height * 0.5f, 4.0f + row * 5.0f});
        box->transform().SetLocalScale({1.8f, height, 1.8f});
        box->SetSharedMaterial(paints[static_cast<std::size_t>(i) % paints.size()]);
    }
}

void BuildUI() {
    auto* canvas = GameObject::CreateWithTransform<RectTransform>("Canvas");
    canvas->transformAs<RectTransform>()->Stretch();
    canvas->AddComponent<Engine::UI::Canvas>();
    auto place = [canvas](const std::string& name, float x, float y, float w, float h) {
        auto* g = GameObject::CreateWithTransform<RectTransform>(name, canvas);
        auto* rt = g->transformAs<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        return g;
    };
    for (int i = 0; i < UI_IMAGES; ++i) {
        auto* image = place("Image", 20.0f + (i % 10) * 104.0f, 1200.0f + (i / 10) * 44.0f, 96, 36)
                          ->AddComponent<Engine::UI::Image>();
        image->SetColor({0.1f * (i % 10), 0.5f, 1.0f - 0.05f * (i % 20), i % 3 == 0 ? 0.6f : 1.0f});
        if (i % 5 == 0) {
            image->SetType(Engine::UI::Image::Type::Filled);
            image->SetFillMethod(Engine::UI::Image::FillMethod::Radial360);
            image->SetFillAmount(0.1f * (i % 10));
        }
    }
    for (int i = 0; i < UI_TEXTS; ++i) {
        auto* text = place("Text", 20.0f + (i % 5) * 210.0f, 40.0f + (i / 5) * 60.0f, 200, 56)
                         ->AddComponent<Engine::UI::Text>();
        text->SetText(i % 2 ? fmt::format("Score <b>{}</b>", i * 37)
                            : fmt::format("Level {} of 40", i));
        text->SetFontSize(28);
        text->SetColor(Color::white());
    }
}

struct Scene {
    explicit Scene(bool boxes = true) {
        Engine::HeadlessHost::Reset();
        Engine::Screen::SetResolution(1080, 1920);
        BuildWorld(boxes);
        BuildUI();
        host.Step();  // the UI lays out
    }
    ~Scene() { Engine::HeadlessHost::Reset(); }
    Engine::HeadlessHost host{DT};
};

// BM_Render_DrawFrame's frame on the SDL software renderer before the GPU
// renderer replaced it (README, render benchmark).
constexpr double SOFTWARE_FRAME_SECONDS = 0.030;

double s_drawSeconds = 0.0;
double s_drawCpuSeconds = 0.0;

// CPU time of the calling thread.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Render_DrawFrame(benchmark::State& state) {
    Scene scene;
    auto surface = Engine::RenderSurface::Create(1080, 1920);
    surface->DrawFrame();  // fonts and textures made
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    for (auto _ : state) {
        surface->DrawFrame();
        glFinish();
        ++n;
    }
    s_drawCpuSeconds = (ThreadSeconds() - cpuStart) / static_cast<double>(n);
    s_drawSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    // POLICE_RENDER_BENCH_PNG=file.png keeps a picture of the frame, to look at.
    if (const char* file = std::getenv("POLICE_RENDER_BENCH_PNG")) {
        const auto pixels = surface->CopyPixels();
        Engine::WritePng(file, surface->width(), surface->height(), pixels.data());
    }
    state.counters["faces"] = static_cast<double>(surface->stats().faces);
    state.counters["ui_items"] = static_cast<double>(surface->stats().uiItems);
    state.counters["vs_software"] = s_drawSeconds / SOFTWARE_FRAME_SECONDS;
}
BENCHMARK(BM_Render_DrawFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// CPU time of every thread of the process (llvmpipe's rasterising threads too).
double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Draws a frame per iteration, each waited for; the wall seconds a frame. Counter
// all_threads_cpu_ms: what a frame costs the CPU on all threads, which varies less with the
// machine's load than the wall time.
double TimeDrawnFrames(benchmark::State& state, Engine::RenderSurface& surface) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessSeconds();
    std::int64_t n = 0;
    for (auto _ : state) {
        surface.DrawFrame();
        glFinish();
        ++n;
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(n, 1));
    state.counters["all_threads_cpu_ms"] = (ProcessSeconds() - cpuStart) / frames * 1000.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The chase's ground: a road with its lane line on grass, nothing else.
void BM_Render_RoadOnGround(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    Engine::Screen::SetResolution(1080, 1920);
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    cam->transform().SetPositionAndRotation({0, 1.5f, 0}, Engine::Quaternion::Euler(14, 0, 0));
    cam->AddComponent<Engine::Camera>();
    cam->AddComponent<Engine::Light>();
    auto slab = [](const char* name, Vector3 position, Vector3 scale, Color color) {
        auto* r = GameObject::Create(name)->AddComponent<Engine::MeshRenderer>();
        r->transform().SetPosition(position);
        r->transform().SetLocalScale(scale);
        r->SetSharedMaterial(Engine::Material::Create(color, name));
    };
    slab("Ground", {0, -0.05f, 500}, {2000, 0.1f, 1200}, {0.2f, 0.5f, 0.2f});
    slab("Road", {0, 0.01f, 200}, {8, 0.02f, 400}, {0.3f, 0.3f, 0.32f});
    slab("Line", {0, 0.025f, 200}, {0.3f, 0.01f, 400}, {1, 1, 1});
    Engine::HeadlessHost host{DT};
    host.Step();
    auto surface = Engine::RenderSurface::Create(1080, 1920);
    surface->DrawFrame();
    const double seconds = TimeDrawnFrames(state, *surface);
    state.counters["faces"] = static_cast<double>(surface->stats().faces);
    state.counters["vs_frame"] = seconds / (1.0 / 60.0);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Render_RoadOnGround)->Unit(benchmark::kMillisecond);

void BM_Render_Mesh50k(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    Engine::Screen::SetResolution(1080, 1920);
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    cam->transform().SetPositionAndRotation({0, 6, -4}, Engine::Quaternion::Euler(35, 0, 0));
    cam->AddComponent<Engine::Camera>();
    GameObject::Create("Sun")->AddComponent<Engine::Light>()->transform().SetRotation(
        Engine::Quaternion::Euler(50, -30, 0));
    Engine::RenderSettings::SetFog(true);
    // 125 x 200 cells, two triangles each.
    constexpr int COLUMNS = 125, ROWS = 200;
    auto sheet = Engine::Mesh::Create("Sheet");
    for (int r = 0; r <= ROWS; ++r)
        for (int c = 0; c <= COLUMNS; ++c)
            sheet->vertices.push_back({(c - COLUMNS * 0.5f) * 0.1f,
                                       0.2f * std::sin(c * 0.3f) * std::cos(r * 0.2f), r * 0.1f});
    Engine::Mesh::SubMesh sub;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            const auto a = static_cast<std::uint32_t>(r * (COLUMNS + 1) + c);
            const auto b = a + 1, d = a + COLUMNS + 1, e = d + 1;
            sub.indices.insert(sub.indices.end(), {a, d, e, a, e, b});
        }
    }
    sub.color = {0.3f, 0.6f, 0.4f, 1.0f};
    sheet->subMeshes.push_back(std::move(sub));
    sheet->RecalculateNormals();
    sheet->MarkChanged();
    auto* g = GameObject::Create("Sheet");
    g->AddComponent<Engine::MeshFilter>()->SetMesh(sheet);
    g->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(Engine::Material::Create());
    Engine::HeadlessHost host{DT};
    host.Step();
    auto surface = Engine::RenderSurface::Create(1080, 1920);
    surface->DrawFrame();  // uploaded once
    const double seconds = TimeDrawnFrames(state, *surface);
    state.counters["faces"] = static_cast<double>(surface->stats().faces);
    state.counters["vs_frame"] = seconds / (1.0 / 60.0);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Render_Mesh50k)->Unit(benchmark::kMillisecond);

double s_fullScreenSeconds = 0.0;

void BM_Render_FullScreenPass(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    Engine::Screen::SetResolution(1080, 1920);
    constexpr int W = 1080, H = 1920;
    // A picture that changes over every pixel, so no compression of flat colour helps.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(W) * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * W + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 255;
        }
    auto* canvas = GameObject::CreateWithTransform<RectTransform>("Canvas");
    canvas->transformAs<RectTransform>()->Stretch();
    canvas->AddComponent<Engine::UI::Canvas>();
    auto* picture = GameObject::CreateWithTransform<RectTransform>("Picture", canvas);
    picture->transformAs<RectTransform>()->Stretch();
    picture->AddComponent<Engine::UI::RawImage>()->SetTexture(
        Engine::Texture::Create(W, H, std::move(rgba)));
    Engine::HeadlessHost host{DT};
    host.Step();
    auto surface = Engine::RenderSurface::Create(W, H);
    surface->DrawFrame();  // uploaded once
    s_fullScreenSeconds = TimeDrawnFrames(state, *surface);
    state.counters["ui_items"] = static_cast<double>(surface->stats().uiItems);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Render_FullScreenPass)->Unit(benchmark::kMillisecond);

// What an in-process run of the game leaves behind, cleared.
void ResetGame() {
    Engine::HeadlessHost::Reset();
    ZBCore::Ziroduzi::Reset();
    ZBCore::Events::CoreEvents::Reset();
    ZBCore::Events::UIEvents::Reset();
    ZBCore::UI::PopUpBase::Reset();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    Platform::Resources::Reset();
    Platform::Log::Reset();
}

void BM_Render_ChaseFrame(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "police-render-bench-chase";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    ResetGame();
    // An officer chosen before, so the chase is the first thing PLAY starts.
    Platform::Paths::SetDataDir(folder / "data");
    Platform::Prefs::SetString("BUCKET_GAMEPLAY", "{\"GENDER\": \"MALE\"}");
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    // PLAY, then the accelerator just left of it held: mid-chase by frame 900.
    const std::filesystem::path input = folder / "input.txt";
    std::ofstream(input) << "420 touch-down 0 610 300\n421 touch-up 0 610 300\n"
                            "520 touch-down 0 540 300\n";
    App::RunOptions options;
    options.frames = 900;
    options.backend = "off";
    options.dataDir = (folder / "data").string();
    options.inputScript = input.string();
    options.deviceSettings = {"screenWidth=1080", "screenHeight=1920", "country=US"};
    double seconds = 0.0;
    options.afterFrames = [&] {
        auto surface = Engine::RenderSurface::Create(1080, 1920);
        if (!surface) return;
        surface->DrawFrame();
        seconds = TimeDrawnFrames(state, *surface);
        if (const char* file = std::getenv("POLICE_RENDER_BENCH_CHASE_PNG")) {
            const auto pixels = surface->CopyPixels();
            Engine::WritePng(file, surface->width(), surface->height(), pixels.data());
        }
        state.counters["faces"] = static_cast<double>(surface->stats().faces);
        state.counters["ui_items"] = static_cast<double>(surface->stats().uiItems);
    };
    if (App::Run(options) != 0 || seconds <= 0.0) state.SkipWithError("the chase did not run");
    ResetGame();
    std::filesystem::remove_all(folder);
    if (s_fullScreenSeconds > 0.0)
        state.counters["vs_full_screen_pass"] = seconds / s_fullScreenSeconds;
}
// One game run per repetition: the frames are timed inside it.
BENCHMARK(BM_Render_ChaseFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// Encoding one drawn frame as a PNG (done by the writer threads, off the main thread).
void BM_Render_EncodePng(benchmark::State& state) {
    Scene scene;
    auto surface = Engine::RenderSurface::Create(1080, 1920);
    surface->DrawFrame();
    const std::vector<std::uint8_t> pixels = surface->CopyPixels();
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        Engine::EncodePng(1080, 1920, pixels.data(), png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_kb"] = static_cast<double>(png.size()) / 1024.0;
}
BENCHMARK(BM_Render_EncodePng)->Unit(benchmark::kMillisecond);

double s_emptySeconds = 0.0;

void BM_Render_HeadlessFrameEmpty(benchmark::State& state) {
    Scene scene(false);
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.host.Step();
        ++n;
    }
    s_emptySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
}
BENCHMARK(BM_Render_HeadlessFrameEmpty)->Unit(benchmark::kMicrosecond);

void BM_Render_HeadlessFrame(benchmark::State& state) {
    Scene scene;
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.host.Step();
        ++n;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    if (s_emptySeconds > 0.0) state.counters["renderers_vs_empty"] = seconds / s_emptySeconds;
}
BENCHMARK(BM_Render_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_Render_ScreenshotRun(benchmark::State& state) {
    constexpr int FRAMES = 100;
    constexpr int EVERY = 10;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "police-render-bench";
    Scene scene;
    Engine::RenderSystem& render = Engine::RenderSystem::Instance();
    // The render system's own surface, fonts and writers made before timing,
    // as the drawing baseline's are.
    std::filesystem::create_directories(folder);
    render.SaveScreenshot(folder / "warm-up.png");
    render.FinishWrites();
    double with = 0.0, without = 0.0, withCpu = 0.0, withoutCpu = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        // Alternating, so both see the same machine.
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadSeconds();
        scene.host.RunFrames(FRAMES);
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = ThreadSeconds();
        render.SaveEveryNthFrame(folder, EVERY);
        scene.host.RunFrames(FRAMES);
        render.FinishWrites();
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = ThreadSeconds();
        render.SaveEveryNthFrame({}, 0);
        without += std::chrono::duration<double>(t1 - t0).count();
        with += std::chrono::duration<double>(t2 - t1).count();
        withoutCpu += c1 - c0;
        withCpu += c2 - c1;
        ++rounds;
    }
    std::filesystem::remove_all(folder);
    state.counters["without_ms"] = without / rounds * 1000.0;
    state.counters["with_ms"] = with / rounds * 1000.0;
    if (s_drawSeconds > 0.0) {
        state.counters["overhead_vs_drawing"] =
            (with - without) / rounds / (s_drawSeconds * (FRAMES / EVERY));
    }
    // The same on the main thread's own CPU time: what the pictures cost the
    // game's thread, apart from waiting for the last file and for cores
    // other programs hold.
    if (s_drawCpuSeconds > 0.0) {
        state.counters["main_thread_vs_drawing"] =
            (withCpu - withoutCpu) / rounds / (s_drawCpuSeconds * (FRAMES / EVERY));
    }
}
BENCHMARK(BM_Render_ScreenshotRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// ---- Text: labels laid out and put into the UI draw list ----------------------------
//
// The text layer's rows, on the draw-list path (the UI system lays out, then each label's
// PopulateDrawList adds its quads), on the 1080 x 1920 screen. The scene holds 60 plain
// labels ("Score 37 points", one size) on one canvas and 60 best-fit labels with a bold
// and an italic run ("<b>Score</b> 37 <i>points</i>": three quads where the plain label
// has one) on another; only one canvas is active at a time.
//
// BM_Text_Labels/plain, /rich  one frame of the 60 labels; textures_made and
//                              layouts_per_frame are what a frame of unchanged labels
//                              makes (both 0);
// BM_Text_RichVsPlain          blocks of frames of each set in turn, so both see the same
//                              machine: rich_vs_plain is the rich frame's cost over the
//                              plain one's (the goal is 1.5 at most);
// BM_Text_RichLabelsTicking    a rich frame with every label's number changing (a score
//                              counting up): each label laid out and rasterised again;
// BM_Text_HugeSizeTag          a label with <size=20000> laid out and drawn: texture_mb
//                              is what its textures hold (far under 100 MB).
// Its includes are here, so the block stands apart from the rows above.
#include "platform/text/TextTextures.h"
#include "platform/ui/DrawList.h"

namespace text_bench {

constexpr int LABELS = 60;

class Labels {
public:
    Labels() {
        Engine::HeadlessHost::Reset();
        Engine::Screen::SetResolution(1080, 1920);
        for (int set = 0; set < 2; ++set) {
            const bool rich = set == 1;
            m_canvas[set] = GameObject::CreateWithTransform<RectTransform>("Canvas");
            m_canvas[set]->transformAs<RectTransform>()->Stretch();
            m_canvas[set]->AddComponent<Engine::UI::Canvas>();
            for (int i = 0; i < LABELS; ++i) {
                auto* g = GameObject::CreateWithTransform<RectTransform>("Label", m_canvas[set]);
                auto* rt = g->transformAs<RectTransform>();
                rt->SetAnchorMin({0, 0});
                rt->SetAnchorMax({0, 0});
                rt->SetPivot({0, 0});
                rt->SetSizeDelta({200, 56});
                rt->SetAnchoredPosition({20.0f + (i % 5) * 210.0f, 40.0f + (i / 5) * 60.0f});
                auto* text = g->AddComponent<Engine::UI::Text>();
                text->SetColor(Color::white());
                text->SetFontSize(28);
                if (rich) {
                    text->SetResizeTextForBestFit(true);
                    text->SetResizeTextSizes(10, 40);
                }
                m_texts[set].push_back(text);
            }
        }
        SetNumbers(0);
        Show(false);
    }
    ~Labels() { Engine::HeadlessHost::Reset(); }
    Labels(const Labels&) = delete;
    Labels& operator=(const Labels&) = delete;

    // Which set the frames draw; the first frame after a change makes its textures again.
    void Show(bool rich) {
        m_rich = rich;
        m_canvas[rich ? 0 : 1]->SetActive(false);
        m_canvas[rich ? 1 : 0]->SetActive(true);
        Frame();
    }

    void SetNumbers(int base) {
        for (int i = 0; i < LABELS; ++i) {
            const int n = (base + i) * 37;
            m_texts[1][i]->SetText(fmt::format("<b>Score</b> {} <i>points</i>", n));
            m_texts[0][i]->SetPlainText(fmt::format("Score {} points", n));
        }
    }

    // One frame: the UI lays out, then every label shown fills the draw list.
    void Frame() {
        m_host.Step();
        m_list.Clear();
        for (const Engine::UI::Text* text : m_texts[m_rich ? 1 : 0]) {
            const RectTransform* rt = text->rectTransform();
            Engine::UI::DrawContext context;
            context.rect = rt->layoutRect();
            context.unitScale = rt->layoutScale().y;
            text->PopulateDrawList(m_list, context);
        }
        benchmark::DoNotOptimize(m_list.vertices().data());
    }

    std::uint64_t Layouts() const {
        std::uint64_t n = 0;
        for (const Engine::UI::Text* text : m_texts[m_rich ? 1 : 0])
            n += text->layoutVersion();
        return n;
    }
    std::size_t Quads() const { return m_list.vertices().size() / 4; }
    Engine::UI::Text& First() { return *m_texts[m_rich ? 1 : 0].front(); }

private:
    Engine::HeadlessHost m_host{DT};
    GameObject* m_canvas[2] = {};
    std::vector<Engine::UI::Text*> m_texts[2];
    Engine::UI::DrawList m_list;
    bool m_rich = false;
};

void BM_Text_Labels(benchmark::State& state) {
    Labels labels;
    labels.Show(state.range(0) == 1);
    const std::uint64_t made = Engine::TextTextures::madeCount();
    const std::uint64_t layouts = labels.Layouts();
    std::int64_t n = 0;
    for (auto _ : state) {
        labels.Frame();
        ++n;
    }
    state.counters["quads"] = static_cast<double>(labels.Quads());
    state.counters["textures_made"] =
        static_cast<double>(Engine::TextTextures::madeCount() - made) / static_cast<double>(n);
    state.counters["layouts_per_frame"] =
        static_cast<double>(labels.Layouts() - layouts) / static_cast<double>(n);
}
BENCHMARK(BM_Text_Labels)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Text_RichVsPlain(benchmark::State& state) {
    constexpr int FRAMES = 200;
    Labels labels;
    double rich = 0.0, plain = 0.0;
    auto block = [&labels](bool richSet) {
        labels.Show(richSet);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < FRAMES; ++i)
            labels.Frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        plain += block(false);
        rich += block(true);
    }
    state.counters["plain_us"] = plain / (state.iterations() * FRAMES) * 1e6;
    state.counters["rich_us"] = rich / (state.iterations() * FRAMES) * 1e6;
    state.counters["rich_vs_plain"] = rich / plain;
}
BENCHMARK(BM_Text_RichVsPlain)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_Text_RichLabelsTicking(benchmark::State& state) {
    Labels labels;
    labels.Show(true);
    int frame = 0;
    for (auto _ : state) {
        labels.SetNumbers(++frame);
        labels.Frame();
    }
    state.counters["textures_kept"] = static_cast<double>(Engine::TextTextures::size());
}
BENCHMARK(BM_Text_RichLabelsTicking)->Unit(benchmark::kMillisecond);

void BM_Text_HugeSizeTag(benchmark::State& state) {
    Labels labels;
    labels.Show(false);
    Engine::UI::Text& label = labels.First();
    label.SetText("<size=20000>W</size> wanted");
    label.rectTransform()->SetSizeDelta({1000, 600});
    std::size_t bytes = 0;
    for (auto _ : state) {
        Engine::TextTextures::Clear();
        label.SetText(label.text() + " ");  // laid out again each time
        labels.Frame();
        bytes = Engine::TextTextures::bytes();
    }
    state.counters["texture_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Text_HugeSizeTag)->Unit(benchmark::kMillisecond);

}  // namespace text_bench

// ---- particles
//
// BM_Particles_MovingComponentsFrame  the baseline: one headless engine frame
//                                     of 1,000 components each moving its
//                                     transform (as the engine bench's movers);
// BM_Particles_Step1000               one step of an emitter's 1,000 live
//                                     particles (aged, pulled down, moved),
//                                     counter vs_moving_frame: its time over
//                                     the baseline's.
#include "platform/engine/Runtime.h"
#include "platform/render/ParticleSystem.h"

namespace particle_bench {

constexpr int COUNT = 1000;
constexpr float STEP = 1.0f / 60.0f;

struct Mover : Engine::Component {
    void OnUpdate() override {
        transform().SetLocalPosition(transform().localPosition() + Engine::Vector3(0, 0, 0.01f));
    }
};

double s_movingSeconds = 0.0;

double SecondsEach(benchmark::State& state, const std::function<void()>& step) {
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        ++n;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(std::max<std::int64_t>(n, 1));
}

void BM_Particles_MovingComponentsFrame(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    for (int i = 0; i < COUNT; ++i)
        Engine::GameObject::Create("Mover")->AddComponent<Mover>();
    Engine::Runtime::Frame(STEP);  // first frames
    s_movingSeconds = SecondsEach(state, [] { Engine::Runtime::Frame(STEP); });
    state.counters["components"] = COUNT;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Particles_MovingComponentsFrame)->Unit(benchmark::kMicrosecond);

void BM_Particles_Step1000(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    auto* p = Engine::GameObject::Create("Sparks")->AddComponent<Engine::ParticleSystem>();
    p->ApplyPreset(Engine::ParticleSystem::Preset::Crash);
    p->SetLife(1.0e9f);  // all stay alive
    p->SetRate(0);
    p->SetMaxParticles(COUNT);
    p->Emit(COUNT);
    const double seconds = SecondsEach(state, [p] { p->Step(STEP); });
    state.counters["particles"] = static_cast<double>(p->particleCount());
    if (s_movingSeconds > 0.0) state.counters["vs_moving_frame"] = seconds / s_movingSeconds;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Particles_Step1000)->Unit(benchmark::kMicrosecond);

}  // namespace particle_bench
