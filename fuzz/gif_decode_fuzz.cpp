// Arbitrary bytes as a downloaded GIF creative through the decoder the video player uses for
// GIFs: nothing may crash or read out of bounds, a refusal gives its reason, and a GIF that
// opens keeps within the limits and hands out every frame at the player's size.

#include "ScratchFolder.h"
#include "platform/video/GifDecoder.h"
#include "platform/video/VideoDecoder.h"

#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path File() {
    static const std::filesystem::path file = FuzzSupport::ScratchFolder("gif") / "creative.gif";
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    constexpr int OUT_W = 24, OUT_H = 16;
    Platform::GifDecoder gif(File().string(), OUT_W, OUT_H);
    if (gif.Poll() != Platform::VideoDecoder::Status::Ready) {
        if (gif.error().empty()) std::abort();  // a refusal says why
        return 0;
    }
    using Platform::VideoLimits;
    const std::int64_t frames = gif.frameCount();
    if (frames < 1 || frames > VideoLimits::MAX_FRAMES) std::abort();
    if (gif.width() < 1 || gif.height() < 1 || gif.width() > VideoLimits::MAX_SIDE ||
        gif.height() > VideoLimits::MAX_SIDE)
        std::abort();
    if (!std::isfinite(gif.length()) || gif.length() <= 0 ||
        gif.length() > VideoLimits::MAX_SECONDS)
        std::abort();
    const std::size_t screenBytes = static_cast<std::size_t>(gif.width()) * gif.height() * 4;
    std::vector<std::uint8_t> rgba;
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (gif.screen(index).size() != screenBytes) std::abort();
        if (gif.delayCs(index) < Platform::GifDecoder::MIN_DELAY_CS) std::abort();
    }
    // The first frames of two passes, and the serials the player asks for at a few times.
    for (std::int64_t serial : {std::int64_t{0}, frames - 1, frames, 2 * frames + 1,
                                gif.SerialAt(gif.length() / 2), gif.SerialAt(gif.length())}) {
        if (!gif.Frame(serial, rgba)) std::abort();
        if (rgba.size() != static_cast<std::size_t>(OUT_W) * OUT_H * 4) std::abort();
    }
    if (gif.Frame(-1, rgba)) std::abort();
    if (gif.SerialAt(gif.length() / 2) > gif.SerialAt(gif.length())) std::abort();
    return 0;
}
