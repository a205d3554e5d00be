// The video player's decoding against the clip's own time: a promotion's
// video must decode well ahead of the frames it shows, beside the game.
// Then a whole drawn frame of a full-screen promotion layer playing the
// test MP4 into its 512 x 512 render texture against the same layer showing
// a still picture, as an image stage does (goal: at most 1.5 times).
#include "platform/anim/AnimTypes.h"
#include "platform/camera/CameraTypes.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "platform/video/FFmpegDecoder.h"
#include "platform/video/GifDecoder.h"
#include "platform/video/VideoPlayer.h"

#include <fstream>
#include <iterator>
#include <memory>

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

// A full-screen layer as a promotion stage builds it: a black background
// and the content stretched over the whole canvas.
Engine::UI::RawImage* MakeLayer() {
    using Engine::UI::RectTransform;
    auto* canvas = Engine::GameObject::CreateWithTransform<RectTransform>("Canvas");
    canvas->transformAs<RectTransform>()->Stretch();
    canvas->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(500);
    auto* back = Engine::GameObject::CreateWithTransform<RectTransform>("Background", canvas);
    back->transformAs<RectTransform>()->Stretch();
    back->AddComponent<Engine::UI::Image>()->SetColor(Engine::Color::black());
    auto* content = Engine::GameObject::CreateWithTransform<RectTransform>("Content", canvas);
    content->transformAs<RectTransform>()->Stretch();
    return content->AddComponent<Engine::UI::RawImage>();
}

void FrameBench(benchmark::State& state, bool video) {
    Engine::HeadlessHost::Reset();
    Engine::RegisterAnimTypes();
    Engine::UI::RegisterUITypes();
    Engine::RegisterCameraTypes();
    Engine::RegisterRenderTypes();
    Platform::VideoPlayer::SetAllowedFolders({CREATIVES});
    Engine::HeadlessHost host(0.1);  // a new video frame every frame
    auto* raw = MakeLayer();
    Platform::VideoPlayer* player = nullptr;
    if (video) {
        auto target = std::make_shared<Engine::RenderTexture>(512, 512, 16);
        target->Create();
        raw->SetTexture(target);
        player = raw->gameObject().AddComponent<Platform::VideoPlayer>();
        player->SetPlayOnAwake(false);
        player->SetTargetTexture(target);
        player->SetLooping(true);
        player->SetAspectRatio(Platform::VideoPlayer::AspectRatio::Stretch);
        player->SetSource(Platform::VideoPlayer::Source::Url);
        player->SetUrl(CREATIVES + "city_racer.mp4");
        player->Play();
    } else {
        std::ifstream in(CREATIVES + "city_racer.png", std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto image = Platform::ImageDecoder::Decode(bytes, {});
        if (!image) {
            state.SkipWithError("the test picture does not decode");
            return;
        }
        raw->SetTexture(Engine::Texture::Create(image->width, image->height, image->pixels));
    }
    auto surface = Engine::RenderSurface::Create(Engine::Screen::width(), Engine::Screen::height());
    if (!surface) {
        state.SkipWithError("no EGL device");
        return;
    }
    for (int i = 0; i < 5; ++i) {  // prepared, first frames drawn, textures made
        host.Step();
        surface->DrawFrame();
    }
    if (video && !player->isPlaying()) {
        state.SkipWithError("the test clip does not play");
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
