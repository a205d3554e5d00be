// Arbitrary bytes through the PNG/JPEG decoder that downloaded and cached pictures go through:
// decoding must never crash or read out of bounds; whatever decodes has the size its header
// announced, within the limits, and exactly four bytes a pixel.

#include "platform/device/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Small limits keep each run fast; the checks before decoding are the same.
    Platform::ImageLimits limits;
    limits.maxSide = 1024;
    limits.maxPixels = 512 * 512;

    std::string error;
    const auto info = Platform::ImageDecoder::ReadInfo(bytes);
    const auto image = Platform::ImageDecoder::Decode(bytes, limits, &error);
    if (!image) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!info || info->width != image->width || info->height != image->height) std::abort();
    if (image->width < 1 || image->height < 1 || image->width > limits.maxSide ||
        image->height > limits.maxSide)
        std::abort();
    const auto pixels = static_cast<std::uint64_t>(image->width) * image->height;
    if (pixels > limits.maxPixels || image->pixels.size() != pixels * 4) std::abort();
    return 0;
}
