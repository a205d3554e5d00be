/*
 * Resizes an RGBA picture by copying one source pixel for each target pixel, without blending.
 */
#include "platform/video/VideoDecoder.h"

#include <cstring>

namespace Platform {

void StretchRgba(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst,
                 int dstWidth, int dstHeight) {
    for (int y = 0; y < dstHeight; ++y) {
        // Multiplied in 64 bits, then rounded down, so it stays below srcHeight: 100 rows into 256
        // gives row 255 * 100 / 256 = 99.
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * srcHeight / dstHeight);
        const std::uint8_t* row = src + static_cast<std::size_t>(sy) * srcWidth * 4;
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * dstWidth * 4;
        for (int x = 0; x < dstWidth; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x) * srcWidth / dstWidth);
            std::memcpy(out + static_cast<std::size_t>(x) * 4,
                        row + static_cast<std::size_t>(sx) * 4, 4);
        }
    }
}

}  // namespace Platform
