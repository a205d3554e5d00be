#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform {

// A decoded picture: 8-bit red, green, blue, alpha per pixel, rows from the
// top, width * 4 bytes a row. A texture is made from it by the caller.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class ImageFormat { Png, Jpeg };

// What the file's header announces, read without decoding the picture.
struct ImageInfo {
    ImageFormat format;
    int width;
    int height;
    int channels;  // in the file; decoding always gives 4
};

// Decoding is refused above these, before any pixel is decoded: a download of
// a few kilobytes can announce a picture of gigabytes.
struct ImageLimits {
    static constexpr std::size_t DEFAULT_MAX_BYTES = 16u * 1024 * 1024;
    static constexpr int DEFAULT_MAX_SIDE = 8192;
    static constexpr std::uint64_t DEFAULT_MAX_PIXELS = 4096u * 4096u;
    // Wider or taller pictures are refused whatever the limits say.
    static constexpr int HARD_MAX_SIDE = 1 << 14;

    std::size_t maxBytes = DEFAULT_MAX_BYTES;
    int maxSide = DEFAULT_MAX_SIDE;
    std::uint64_t maxPixels = DEFAULT_MAX_PIXELS;
};

// PNG and JPEG bytes (downloaded or read from a cache file) to pixels. Any
// other format, a damaged or truncated file, or one over the limits gives
// nothing and, when asked, the reason. Safe from any thread.
class ImageDecoder {
public:
    static std::optional<ImageInfo> ReadInfo(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr);
    static std::optional<Image> Decode(std::span<const std::uint8_t> bytes,
                                       const ImageLimits& limits = {},
                                       std::string* error = nullptr);
};

const char* ToString(ImageFormat format);

}  // namespace Platform
