// The video player's decoding against the clip's own time: a promotion's
// video must decode well ahead of the frames it shows, beside the game.
#include "platform/device/Log.h"
#include "platform/video/FFmpegDecoder.h"
#include "platform/video/GifDecoder.h"

#include <benchmark/benchmark.h>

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

}  // namespace
