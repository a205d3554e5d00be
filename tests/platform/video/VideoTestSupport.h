#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PackagedPaths.h"

namespace VideoTest {

// The committed test creatives (scripts/make-test-creatives).
inline std::filesystem::path Creatives() {
    return std::filesystem::path(POLICE_BACKEND_CONTENT_DIR) / "files";
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// One frame of a hand-made GIF: a rectangle of palette indices.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width × height, 0..3
    int disposal = 0;                   // 1 keep, 2 background, 3 previous
    int delayCs = 10;
    int transparent = -1;
    bool interlaced = false;  // rows stored in the four interlace passes
};

// A GIF89a with a four-colour table (black, red, green, blue) and the given
// frames, written as it stands: a frame may lie outside the screen. The LZW
// data is literal codes with a clear code after every two, so every code is
// 3 bits wide.
inline std::vector<std::uint8_t> MakeGif(int screenW, int screenH,
                                         const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> o = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&o](int v) {
        o.push_back(static_cast<std::uint8_t>(v & 0xff));
        o.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    };
    u16(screenW);
    u16(screenH);
    o.insert(o.end(), {0xF1, 0, 0});
    o.insert(o.end(), {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (const GifFrame& f : frames) {
        o.insert(o.end(), {0x21, 0xF9, 0x04});
        o.push_back(static_cast<std::uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        u16(f.delayCs);
        o.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
        o.push_back(0);
        o.push_back(0x2C);
        u16(f.left);
        u16(f.top);
        u16(f.width);
        u16(f.height);
        o.push_back(f.interlaced ? 0x40 : 0);
        o.push_back(2);  // LZW minimum code size
        std::vector<std::uint8_t> stored;
        if (f.interlaced) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.height; y += step[p])
                    stored.insert(stored.end(),
                                  f.indices.begin() + static_cast<std::ptrdiff_t>(y) * f.width,
                                  f.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width);
        } else {
            stored = f.indices;
        }
        std::vector<std::uint8_t> data;
        std::uint32_t acc = 0;
        int bits = 0;
        auto code = [&](int c) {
            acc |= static_cast<std::uint32_t>(c) << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(static_cast<std::uint8_t>(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (i % 2 == 0) code(4);
            code(stored[i]);
        }
        code(5);
        if (bits > 0) data.push_back(static_cast<std::uint8_t>(acc & 0xff));
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            o.push_back(static_cast<std::uint8_t>(n));
            o.insert(o.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                     data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        o.push_back(0);
    }
    o.push_back(0x3B);
    return o;
}

inline GifFrame Fill(int left, int top, int w, int h, std::uint8_t index, int disposal = 1) {
    GifFrame f{
        left,     top, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, index),
        disposal, 10,  -1};
    return f;
}

// Offset of a four-character box type in an MP4 at or after `from`, or npos.
inline std::size_t FindBox(const std::vector<std::uint8_t>& mp4, const char* type,
                           std::size_t from = 4) {
    for (std::size_t i = from; i + 4 <= mp4.size(); ++i)
        if (mp4[i] == type[0] && mp4[i + 1] == type[1] && mp4[i + 2] == type[2] &&
            mp4[i + 3] == type[3])
            return i;
    return std::string::npos;
}

}  // namespace VideoTest
