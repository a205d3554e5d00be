// The video player's decoding against the clip's own time: a promotion's
// video must decode well ahead of the frames it shows, beside the game.
// Then a whole drawn frame of the promotion video stage playing the test MP4
// into its 512 x 512 render texture against one of the image stage showing a
// picture, both with their buttons (goal: at most 1.5 times).
#include "PackagedPaths.h"
#include "platform/anim/AnimTypes.h"
#include "platform/camera/CameraTypes.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UITypes.h"
#include "platform/video/FFmpegDecoder.h"
#include "platform/video/GifDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "services/promotion/XPromoImageState.h"
#include "services/promotion/XPromoStages.h"
#include "services/promotion/XPromoVideoState.h"

#include <memory>
#include <optional>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

const std::string CREATIVES = POLICE_BACKEND_CONTENT_DIR "/files/";

// Opens the 2 s, 20-frame test clip and takes every frame at 512 × 512, as a
// promotion stage's player draws it. The ratio is the clip's length over the
// wall time of decoding it: how many times faster than real time.
void BM_Video_DecodeMp4Into512(benchmark::State& state) {
    std::vector<std::uint8_t> px;
    double clipSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Platform::FFmpegDecoder d(CREATIVES + "city_racer.mp4", 512, 512, false);
        if (d.Poll() != Platform::VideoDecoder::Status::Ready) {
            state.SkipWithError("the test clip does not open");
            return;
        }
        for (std::int64_t i = 0; i < d.frameCount(); ++i) {
            if (!d.Frame(i, px)) {
                state.SkipWithError("a frame is missing");
                return;
            }
        }
        benchmark::DoNotOptimize(px.data());
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        clipSeconds += d.length();
    }
    state.counters["realtime_vs_decode"] = wallSeconds > 0.0 ? clipSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_Video_DecodeMp4Into512)->UseRealTime()->Unit(benchmark::kMillisecond);

// The 3-frame GIF, decoded whole and each frame stretched to 512 × 512.
void BM_Video_DecodeGifInto512(benchmark::State& state) {
    std::vector<std::uint8_t> px;
    double clipSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Platform::GifDecoder d(CREATIVES + "city_racer.gif", 512, 512);
        if (d.Poll() != Platform::VideoDecoder::Status::Ready) {
            state.SkipWithError("the test GIF does not open");
            return;
        }
        for (std::int64_t i = 0; i < d.frameCount(); ++i)
            d.Frame(i, px);
        benchmark::DoNotOptimize(px.data());
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        clipSeconds += d.length();
    }
    state.counters["realtime_vs_decode"] = wallSeconds > 0.0 ? clipSeconds / wallSeconds : 0.0;
}
BENCHMARK(BM_Video_DecodeGifInto512)->UseRealTime()->Unit(benchmark::kMillisecond);

// The stage ends nowhere: the frames are only drawn.
struct NoDelegate final : ZBXPromo::UI::XPromoState::IDelegate {
    void OnStageSkipped(const std::string&) override {}
    void OnStageExit(const std::string&) override {}
    void OnUrlOpened(const std::string&) override {}
    void OnStageFailed(const std::string&) override {}
};

// A whole drawn frame of a promotion stage as a show starts it, over the packaged button
// templates (call to action, skip and close countdowns, sound and information buttons): the
// stand-in's rewarded clip, or its banner picture.
void FrameBench(benchmark::State& state, bool video) {
    using ZBXPromo::UI::XPromoMediaState;
    Engine::HeadlessHost::Reset();
    Engine::RegisterAnimTypes();
    Engine::UI::RegisterUITypes();
    Engine::RegisterCameraTypes();
    Engine::RegisterRenderTypes();
    Engine::ComponentRegistry::AddStaticRegistration(&ZBXPromo::UI::RegisterPromotionStageTypes);
    Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
    Platform::VideoPlayer::SetAllowedFolders({CREATIVES});
    XPromoMediaState::SetCachedPathResolver(
        [](const std::string& url) -> std::optional<std::string> { return CREATIVES + url; });
    Engine::HeadlessHost host(0.1);  // a new video frame every frame
    NoDelegate outcomes;
    std::unique_ptr<XPromoMediaState> stage;
    // Countdowns longer than the run, so the stage stays up.
    if (video)
        stage = std::make_unique<ZBXPromo::UI::XPromoVideoState>(
            "city_racer/trailer.mp4", 600000, 600000, -1, false, false, "https://example.com",
            "campaign", "creative");
    else
        stage = std::make_unique<ZBXPromo::UI::XPromoImageState>(
            "city_racer/banner.png", 600000, 600000, -1, false, false, "https://example.com",
            "campaign", "creative");
    stage->Initialise(&outcomes);
    auto surface = Engine::RenderSurface::Create(Engine::Screen::width(), Engine::Screen::height());
    if (!surface) {
        state.SkipWithError("no EGL device");
        return;
    }
    for (int i = 0; i < 5; ++i) {  // prepared, first frames drawn, textures made
        host.Step();
        surface->DrawFrame();
    }
    auto* player =
        video ? static_cast<ZBXPromo::UI::XPromoVideoState&>(*stage).videoPlayer() : nullptr;
    if (!stage->root() || (video && (!player || !player->isPlaying()))) {
        state.SkipWithError("the stage does not show");
        return;
    }
    // Mesa's CPU driver draws behind the call: waiting for the picture
    // counts the drawing itself, which a refilled texture would otherwise
    // wait for alone.
    for (auto _ : state) {
        host.Step();
        surface->DrawFrame();
        glFinish();
    }
    surface.reset();
    stage.reset();
    XPromoMediaState::SetCachedPathResolver(nullptr);
    Engine::HeadlessHost::Reset();
}

void BM_Video_FrameWithImageStage(benchmark::State& state) {
    FrameBench(state, false);
}
BENCHMARK(BM_Video_FrameWithImageStage)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Video_FrameWithVideoStage(benchmark::State& state) {
    FrameBench(state, true);
}
BENCHMARK(BM_Video_FrameWithVideoStage)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
