#include "platform/device/ImageDecoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {
namespace {

// Each allocation the decoder makes is held to a size that fits the picture being decoded, so
// a small file cannot make it ask for gigabytes (a data stream that inflates far past what its
// header announces, say). Per thread: decoding is safe from any thread.
thread_local std::size_t t_allocationCap = SIZE_MAX;
thread_local bool t_allocationRefused = false;

void* CappedMalloc(std::size_t size) {
    if (size > t_allocationCap) {
        t_allocationRefused = true;
        return nullptr;
    }
    return std::malloc(size);
}

void* CappedRealloc(void* pointer, std::size_t size) {
    if (size > t_allocationCap) {
        t_allocationRefused = true;
        return nullptr;
    }
    return std::realloc(pointer, size);
}

}  // namespace
}  // namespace Platform

// The decoder is compiled here rather than taken from the prebuilt library,
// so sanitizer and fuzzing builds instrument it, and only the two formats the
// game downloads are built in. Its functions stay private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 14)
#define STBI_MALLOC(size) Platform::CappedMalloc(size)
#define STBI_REALLOC(pointer, size) Platform::CappedRealloc(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb_image.h>
#pragma GCC diagnostic pop
static_assert(STBI_MAX_DIMENSIONS == Platform::ImageLimits::HARD_MAX_SIDE);

namespace Platform {

namespace {

constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t JPEG_SIGNATURE[] = {0xff, 0xd8, 0xff};

template <size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&signature)[N]) {
    return bytes.size() >= N && std::memcmp(bytes.data(), signature, N) == 0;
}

bool Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// The packaged decoder trusts a JPEG's Huffman tables in two ways a damaged or hostile download
// breaks: it builds a table from a DHT segment's 16 counts without checking that they add up to
// at most 256 codes (and writes past the table when they do), and it decodes a scan with the
// tables the scan names whether or not a DHT segment ever defined them (walking the limits of a
// table it never built past their end). So the segments are walked first the way the decoder reads
// them (bytes past the end read as 0), every DHT before the first scan and between scans is
// checked, and every scan must find each table it decodes with already defined. Gives what is
// wrong, or nothing.
std::optional<std::string> JpegHuffmanFault(std::span<const std::uint8_t> bytes) {
    const auto at = [&](size_t i) -> unsigned { return i < bytes.size() ? bytes[i] : 0; };
    bool defined[2][4] = {};  // [DC, AC][table id]
    // Reads one DHT segment, noting the tables it defines; false when one is over-long.
    const auto readTables = [&](size_t pos) {
        long left = static_cast<long>(at(pos) << 8 | at(pos + 1)) - 2;
        pos += 2;
        while (left > 0) {
            const unsigned q = at(pos++);
            if (q >> 4 > 1 || (q & 15) > 3) return true;  // refused by the decoder itself
            unsigned codes = 0;
            for (int i = 0; i < 16; ++i)
                codes += at(pos++);
            if (codes > 256) return false;
            defined[q >> 4][q & 15] = true;
            pos += codes;
            left -= 17 + static_cast<long>(codes);
        }
        return true;
    };
    // A progressive scan decodes with one table only: the DC one on a first DC pass, none on a
    // DC refinement, the AC one on an AC pass. A sequential scan uses both.
    bool progressive = false;
    const auto undefinedInScan = [&](size_t pos) -> std::optional<std::string> {
        const unsigned count = at(pos + 2);
        if (count < 1 || count > 4) return std::nullopt;  // refused by the decoder itself
        const size_t after = pos + 3 + 2 * count;
        const unsigned start = at(after), refine = at(after + 2) >> 4;
        const bool usesDc = !progressive || (start == 0 && refine == 0);
        const bool usesAc = !progressive || start != 0;
        for (unsigned c = 0; c < count; ++c) {
            const unsigned q = at(pos + 4 + 2 * c);
            if (q >> 4 > 3 || (q & 15) > 3) return std::nullopt;  // refused by the decoder
            if (usesDc && !defined[0][q >> 4])
                return fmt::format("a scan uses DC Huffman table {}, never defined before it",
                                   q >> 4);
            if (usesAc && !defined[1][q & 15])
                return fmt::format("a scan uses AC Huffman table {}, never defined before it",
                                   q & 15);
        }
        return std::nullopt;
    };
    size_t i = 2;  // after the start-of-image marker
    bool inScan = false, framed = false;
    while (i + 1 < bytes.size()) {
        if (bytes[i] != 0xff) {  // scan data, or bytes the decoder skips to the next marker
            ++i;
            continue;
        }
        const unsigned marker = bytes[i + 1];
        if (marker == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xc4 && !readTables(i + 2)) return "a Huffman table of more than 256 codes";
        if (inScan && (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7))) {
            i += 2;  // a stuffed byte or a restart marker inside scan data
            continue;
        }
        if (marker == 0xd9) return std::nullopt;  // end of image
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            i += 2;
            continue;
        }
        if (!framed && marker >= 0xc0 && marker <= 0xc2) {  // the decoder reads the first frame
            framed = true;
            progressive = marker == 0xc2;
        }
        if (marker == 0xda) {
            if (auto fault = undefinedInScan(i + 2)) return fault;
        }
        i += 2 + (at(i + 2) << 8 | at(i + 3));
        inScan = marker == 0xda;
    }
    return std::nullopt;
}

// Up to 12 characters naming a chunk type in a log line: letters as they are, other bytes in hex.
std::string ChunkName(const std::uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(type[i]);
        name += std::isalpha(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                            : fmt::format("\\x{:02x}", type[i]);
    }
    return name;
}

// The decoder grows its data buffer to a chunk's announced length before it reads the chunk,
// and reads bytes past the end of the file as zeros, so a few bytes announcing 2 GB cost 2 GB.
// Every chunk (length, type, data, CRC) up to the end chunk must lie within the file, walked
// the way the decoder walks them. Gives what is wrong, or nothing.
std::optional<std::string> PngChunkFault(std::span<const std::uint8_t> bytes) {
    size_t i = sizeof(PNG_SIGNATURE);
    for (;;) {
        const size_t left = bytes.size() - i;
        if (left < 8) return fmt::format("cut short at byte {} before its end chunk", i);
        const size_t length = static_cast<size_t>(bytes[i]) << 24 | bytes[i + 1] << 16 |
                              bytes[i + 2] << 8 | bytes[i + 3];
        const std::uint8_t* type = &bytes[i + 4];
        if (length > left - 8) {
            return fmt::format("chunk {} at byte {} announces {} bytes where {} remain",
                               ChunkName(type), i, length, left - 8);
        }
        if (std::memcmp(type, "IEND", 4) == 0) return std::nullopt;  // its CRC is not read
        if (left - 8 - length < 4)
            return fmt::format("cut short in chunk {} at byte {}", ChunkName(type), i);
        i += 12 + length;
    }
}

// The most any one allocation of the decoder may take for a picture of this size: the data
// chunks gathered (doubling, so up to twice the file), and the inflated rows and pixels (up to
// 16 bits in 4 channels, with the filter bytes of interlaced passes), doubled for the growth
// of a buffer whose size was guessed, with room for the decoder's own tables.
std::size_t AllocationCap(const ImageInfo& info, std::size_t fileSize) {
    const auto w = static_cast<std::uint64_t>(info.width);
    const auto h = static_cast<std::uint64_t>(info.height);
    const std::uint64_t decoded = w * h * 8 + h * 8 + w * 8;
    const std::uint64_t cap = std::max<std::uint64_t>(2 * decoded, 2 * fileSize) + (1u << 20);
    return static_cast<std::size_t>(std::min<std::uint64_t>(cap, SIZE_MAX));
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

const char* ToString(ImageFormat format) {
    return format == ImageFormat::Png ? "PNG" : "JPEG";
}

std::optional<ImageInfo> ImageDecoder::ReadInfo(std::span<const std::uint8_t> bytes,
                                                std::string* error) {
    ImageFormat format;
    if (StartsWith(bytes, PNG_SIGNATURE)) {
        format = ImageFormat::Png;
    } else if (StartsWith(bytes, JPEG_SIGNATURE)) {
        format = ImageFormat::Jpeg;
    } else {
        Refuse(error, "not a PNG or JPEG image");
        return std::nullopt;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        Refuse(error, "image file too large");
        return std::nullopt;
    }
    if (format == ImageFormat::Jpeg) {
        if (const auto fault = JpegHuffmanFault(bytes)) {
            Refuse(error, fmt::format("damaged JPEG header ({})", *fault));
            return std::nullopt;
        }
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels)) {
        Refuse(error,
               fmt::format("damaged {} header ({})", ToString(format), stbi_failure_reason()));
        return std::nullopt;
    }
    return ImageInfo{format, width, height, channels};
}

std::optional<Image> ImageDecoder::Decode(std::span<const std::uint8_t> bytes,
                                          const ImageLimits& limits, std::string* error) {
    if (bytes.size() > limits.maxBytes) {
        Refuse(error, fmt::format("image of {} bytes is over the limit of {}", bytes.size(),
                                  limits.maxBytes));
        return std::nullopt;
    }
    auto info = ReadInfo(bytes, error);
    if (!info) return std::nullopt;
    const auto pixels =
        static_cast<std::uint64_t>(info->width) * static_cast<std::uint64_t>(info->height);
    if (info->width < 1 || info->height < 1 || info->width > limits.maxSide ||
        info->height > limits.maxSide || pixels > limits.maxPixels) {
        Refuse(error, fmt::format("{} image of {}x{} pixels is over the limits",
                                  ToString(info->format), info->width, info->height));
        return std::nullopt;
    }

    if (info->format == ImageFormat::Png) {
        if (const auto fault = PngChunkFault(bytes)) {
            Refuse(error, fmt::format("damaged PNG ({})", *fault));
            return std::nullopt;
        }
    }

    int width = 0, height = 0, channels = 0;
    t_allocationCap = AllocationCap(*info, bytes.size());
    t_allocationRefused = false;
    std::unique_ptr<stbi_uc, StbFree> decoded(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    t_allocationCap = SIZE_MAX;
    if (!decoded) {
        if (t_allocationRefused) {
            Refuse(error, fmt::format("damaged {} image (decoding it would take more than {} "
                                      "bytes at once for {}x{} pixels)",
                                      ToString(info->format), AllocationCap(*info, bytes.size()),
                                      info->width, info->height));
        } else {
            Refuse(error, fmt::format("damaged {} image ({})", ToString(info->format),
                                      stbi_failure_reason()));
        }
        return std::nullopt;
    }
    if (width != info->width || height != info->height) {
        Refuse(error, "image size changed while decoding");
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    const size_t size = static_cast<size_t>(pixels) * 4;
    image.pixels.assign(decoded.get(), decoded.get() + size);
    return image;
}

}  // namespace Platform
