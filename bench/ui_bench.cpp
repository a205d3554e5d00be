// Frame cost of the UI layer on a canvas of 2,000 elements: 20 panels side
// by side, each a vertical layout group of 99 rows (an image, every third a
// button, one canvas group per panel).
//
// BM_UI_LayoutPass       one layout pass: every rectangle placed, the layout
//                        groups arranged, the draw items gathered;
// BM_UI_FrameWithPress   a whole engine frame with a press and a release
//                        queued: delivered (a layout and a raycast each), a
//                        button clicked, then the frame's own layout pass;
// BM_UI_BuildDrawList    what a drawn frame adds: the draw list of the last
//                        layout (every image's quad, in drawing order), as
//                        a renderer asks for it;
// BM_UI_ComponentWalk    the baseline: the engine's own walk of the same tree
//                        collecting its graphics (GetComponentsInChildren),
//                        what a pass that only found the graphics would cost.
// layout_vs_walk (on BM_UI_LayoutPass) is its time over the baseline's;
// drawlist_vs_layout (on BM_UI_BuildDrawList) its time over the layout pass's.
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

constexpr int PANELS = 20;
constexpr int ROWS = 99;  // with the panels and the canvas: 2,000 rect transforms and one more
constexpr double DT = 1.0 / 60.0;

using Engine::UI::RectTransform;

std::int64_t s_clicks = 0;

void BuildCanvas() {
    auto* canvas = Engine::GameObject::CreateWithTransform<RectTransform>("Canvas");
    canvas->transformAs<RectTransform>()->Stretch();
    canvas->AddComponent<Engine::UI::Canvas>();
    for (int p = 0; p < PANELS; ++p) {
        auto* panel = Engine::GameObject::CreateWithTransform<RectTransform>("Panel", canvas);
        auto* rt = panel->transformAs<RectTransform>();
        rt->SetAnchorMin({p / static_cast<float>(PANELS), 0});
        rt->SetAnchorMax({(p + 1) / static_cast<float>(PANELS), 1});
        rt->SetSizeDelta({0, 0});
        panel->AddComponent<Engine::UI::CanvasGroup>();
        auto* layout = panel->AddComponent<Engine::UI::VerticalLayoutGroup>();
        layout->SetChildControlSize(true, true);
        layout->SetChildForceExpand(true, true);
        layout->SetSpacing(1);
        for (int r = 0; r < ROWS; ++r) {
            auto* row = Engine::GameObject::CreateWithTransform<RectTransform>("Row", panel);
            row->AddComponent<Engine::UI::Image>();
            if (r % 3 == 0) {
                row->AddComponent<Engine::UI::Button>()->onClick.Subscribe([] { ++s_clicks; });
            }
        }
    }
}

double s_walkSeconds = 0.0;
double s_layoutSeconds = 0.0;

void BM_UI_ComponentWalk(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    BuildCanvas();
    Engine::GameObject* canvas = Engine::GameObject::Find("Canvas");
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto graphics = canvas->GetComponentsInChildren<Engine::UI::Graphic>();
        benchmark::DoNotOptimize(graphics.data());
        ++n;
    }
    s_walkSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(n);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_UI_ComponentWalk)->Unit(benchmark::kMicrosecond);

void BM_UI_LayoutPass(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    BuildCanvas();
    auto& ui = Engine::UI::UISystem::Instance();
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ui.LayoutNow();
        benchmark::DoNotOptimize(ui.drawList().data());
        ++n;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(n);
    state.counters["rects"] = static_cast<double>(ui.laidOutCount());
    state.counters["graphics"] = static_cast<double>(ui.drawList().size());
    if (s_walkSeconds > 0.0) state.counters["layout_vs_walk"] = seconds / s_walkSeconds;
    s_layoutSeconds = seconds;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_UI_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_UI_BuildDrawList(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    BuildCanvas();
    auto& ui = Engine::UI::UISystem::Instance();
    ui.LayoutNow();
    Engine::UI::DrawList list;  // kept across frames, as a renderer keeps it
    std::int64_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ui.BuildDrawList(list, 1.0f);
        benchmark::DoNotOptimize(list.vertices().data());
        ++n;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(n);
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
    state.counters["commands"] = static_cast<double>(list.commands().size());
    if (s_layoutSeconds > 0.0) state.counters["drawlist_vs_layout"] = seconds / s_layoutSeconds;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_UI_BuildDrawList)->Unit(benchmark::kMicrosecond);

void BM_UI_FrameWithPress(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    BuildCanvas();
    Engine::Runtime::Frame(DT);
    s_clicks = 0;
    // The top row of the middle panel: a button.
    const Engine::Vector2 point{1080.0f * 10.5f / PANELS, 1915.0f};
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Engine::UI::EventSystem::QueuePointerDown(point);
        Engine::UI::EventSystem::QueuePointerUp(point);
        Engine::Runtime::Frame(DT);
        ++frames;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(frames);
    state.counters["clicks_per_frame"] =
        static_cast<double>(s_clicks) / static_cast<double>(frames);
    state.counters["ms_per_frame"] = seconds * 1e3;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_UI_FrameWithPress)->Unit(benchmark::kMicrosecond);

}  // namespace
