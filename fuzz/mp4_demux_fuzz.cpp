// Arbitrary bytes as a downloaded MP4 creative through the decoder the video player uses for
// MP4 (the mp4 demuxer forced, then the first video stream decoded and scaled on its worker):
// nothing may crash, hang or read out of bounds, a refusal gives its reason, and a clip that
// opens keeps within the limits and hands out frames at the player's size.

#include "ScratchFolder.h"
#include "platform/video/FFmpegDecoder.h"
#include "platform/video/VideoDecoder.h"

#include <stdlib.h>

#include <algorithm>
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
    static const std::filesystem::path file = FuzzSupport::ScratchFolder("mp4") / "creative.mp4";
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    constexpr int OUT_W = 16, OUT_H = 16;
    Platform::FFmpegDecoder clip(File().string(), OUT_W, OUT_H, false);
    const auto status = clip.Poll();
    if (status == Platform::VideoDecoder::Status::Preparing) return 0;  // slower than the wait
    if (status == Platform::VideoDecoder::Status::Failed) {
        if (clip.error().empty()) std::abort();  // a refusal says why
        return 0;
    }
    using Platform::VideoLimits;
    if (clip.frameCount() < 1 || clip.frameCount() > VideoLimits::MAX_FRAMES) std::abort();
    if (clip.width() < 1 || clip.height() < 1 || clip.width() > VideoLimits::MAX_SIDE ||
        clip.height() > VideoLimits::MAX_SIDE)
        std::abort();
    if (!(clip.frameRate() > 0) || !std::isfinite(clip.length())) std::abort();
    // The first few frames, as the player asks for them.
    std::vector<std::uint8_t> rgba;
    const std::int64_t frames = std::min<std::int64_t>(clip.frameCount(), 4);
    for (std::int64_t serial = 0; serial < frames; ++serial) {
        if (!clip.Frame(serial, rgba)) break;  // not decoded in time, or the clip failed
        if (rgba.size() != static_cast<std::size_t>(OUT_W) * OUT_H * 4) std::abort();
    }
    return 0;
}
