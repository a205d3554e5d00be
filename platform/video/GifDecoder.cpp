/*
 * Decodes a whole GIF while the object is constructed and afterwards serves its frames from
 * memory. The constructor runs Load, which walks the file's records, composes each image on one
 * canvas and keeps a full RGBA copy with its delay. An empty m_error is what marks success, so a
 * failed load must leave a text there. The delays, in centiseconds, add up to m_totalCs, from
 * which SerialAt turns seconds into a serial. Frame then stretches the kept copy to the output
 * size on each call.
 */
#include "platform/video/GifDecoder.h"

#include "platform/device/Log.h"

#include <fmt/format.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {

// The fixed fallback text keeps the reason from being empty when giflib has no words for the code.
std::string GifError(int code) {
    const char* text = code ? GifErrorString(code) : nullptr;  // null for 0 and unknown codes
    return text ? text : "unreadable GIF";
}

// Closes the file on every way out of Load. The close error is dropped, since the frames are
// already copied by then.
struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

}  // namespace

GifDecoder::GifDecoder(const std::string& path, int outWidth, int outHeight)
    : m_outWidth(outWidth), m_outHeight(outHeight) {
    if (!Load(path)) {
        if (m_error.empty()) m_error = "unreadable GIF";
        // Load can fail after keeping some frames. Clearing them makes frameCount() 0 and Frame()
        // return false.
        m_frames.clear();
        Log::Warning("video", "'{}' refused: {}", path, m_error);
    }
}

// An average, since delays may differ: three frames of 10, 10 and 20 cs give 3 * 100 / 40 = 7.5.
double GifDecoder::frameRate() const {
    return m_totalCs > 0 ? static_cast<double>(m_frames.size()) * 100.0 / m_totalCs : 0.0;
}

// Takes whole passes off the time, then walks the delays of one pass. With delays 10, 20 and 10
// cs, 0.75 s is 75 cs: pass 1 with 35 left, minus 10, minus 20, leaves 5 in frame 2, so the serial
// is 1 * 3 + 2 = 5. The walk stops at the last frame, so the index stays in range.
std::int64_t GifDecoder::SerialAt(double seconds) const {
    if (m_frames.empty() || m_totalCs <= 0) return 0;
    // The small addition makes up for binary rounding: 0.29 * 100.0 comes out just under 29 and
    // would floor to 28. Negative times count as 0.
    const auto cs =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(seconds * 100.0 + 1e-6)));
    const std::int64_t pass = cs / m_totalCs;
    std::int64_t within = cs % m_totalCs;
    std::int64_t index = 0;
    while (index + 1 < frameCount() &&
           within >= m_frames[static_cast<std::size_t>(index)].delayCs) {
        within -= m_frames[static_cast<std::size_t>(index)].delayCs;
        ++index;
    }
    return pass * frameCount() + index;
}

// The remainder maps serials of later passes onto the same frames, so a serial past the end is not
// refused here; ending a clip that does not loop is up to the caller.
bool GifDecoder::Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) {
    if (m_frames.empty() || serial < 0) return false;
    const auto& f = m_frames[static_cast<std::size_t>(serial % frameCount())];
    rgba.resize(static_cast<std::size_t>(m_outWidth) * m_outHeight * 4);
    StretchRgba(f.rgba.data(), m_width, m_height, rgba.data(), m_outWidth, m_outHeight);
    return true;
}

// Returns false with m_error set as soon as a record is bad or a limit is passed; m_frames may
// then be partly filled.
bool GifDecoder::Load(const std::string& path) {
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> g(DGifOpenFileName(path.c_str(), &err));
    if (!g) {
        m_error = GifError(err);
        return false;
    }
    const int w = g->SWidth, h = g->SHeight;
    // Bounding the sides first keeps the byte count below small: 4096 x 4096 x 4 is 64 MiB. That
    // is still over the GIF budget, so the screen is tested against it separately.
    if (w <= 0 || h <= 0 || w > VideoLimits::MAX_SIDE || h > VideoLimits::MAX_SIDE) {
        m_error = "screen " + std::to_string(w) + " x " + std::to_string(h) + " is over the limit";
        return false;
    }
    m_width = w;
    m_height = h;
    const std::size_t screenBytes = static_cast<std::size_t>(w) * h * 4;
    // Rounds up to whole MiB, so a total one byte over 32 MiB reads as 33 and not as 32.
    const auto overBudget = [w, h](std::size_t frames) {
        return fmt::format(
            "{} frame{} of {} x {} would decode to {} MiB, over the {} MiB a creative may take",
            frames, frames == 1 ? "" : "s", w, h,
            (frames * static_cast<std::size_t>(w) * h * 4 + (1 << 20) - 1) >> 20,
            VideoLimits::MAX_GIF_BYTES >> 20);
    };
    // The screen alone is one frame's worth: refused before its canvas is made.
    if (screenBytes > VideoLimits::MAX_GIF_BYTES) {
        m_error = overBudget(1);
        return false;
    }
    // The canvas starts transparent and carries over from image to image; saved holds the copy
    // that DISPOSE_PREVIOUS goes back to.
    std::vector<std::uint8_t> canvas(screenBytes, 0), saved;
    std::vector<GifPixelType> raster;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) {
            m_error = GifError(g->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g.get(), &code, &ext) == GIF_ERROR) {
                m_error = GifError(g->Error);
                return false;
            }
            // The block's first byte is its length, so the data starts at ext + 1. The values wait
            // in gcb for the next image.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // The remaining sub-blocks must be read up to the null end, or the next record type
            // would be read from the middle of this extension.
            while (ext) {
                if (DGifGetExtensionNext(g.get(), &ext) == GIF_ERROR) {
                    m_error = GifError(g->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(g.get()) == GIF_ERROR) {
            m_error = GifError(g->Error);
            return false;
        }
        const GifImageDesc& d = g->Image;
        // Checked before a single pixel of the frame is read.
        if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Left + d.Width > w ||
            d.Top + d.Height > h) {
            m_error = "frame " + std::to_string(m_frames.size() + 1) + " (" +
                      std::to_string(d.Width) + " x " + std::to_string(d.Height) + " at " +
                      std::to_string(d.Left) + ", " + std::to_string(d.Top) +
                      ") lies outside its screen";
            return false;
        }
        if (static_cast<std::int64_t>(m_frames.size()) + 1 > VideoLimits::MAX_FRAMES) {
            m_error = "too many frames";
            return false;
        }
        // Checked before the frame's pixels are kept: a few bytes of file may declare many
        // full-screen frames.
        if ((m_frames.size() + 1) * screenBytes > VideoLimits::MAX_GIF_BYTES) {
            m_error = overBudget(m_frames.size() + 1);
            return false;
        }
        // A frame's own colour table goes before the file's shared one.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (!map) {
            m_error = "no colour table";
            return false;
        }
        raster.assign(static_cast<std::size_t>(d.Width) * d.Height, 0);
        auto readRow = [&](int y) {
            return DGifGetLine(g.get(), raster.data() + static_cast<std::size_t>(y) * d.Width,
                               d.Width) != GIF_ERROR;
        };
        bool ok = true;
        if (d.Interlace) {
            // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4,
            // then 2, 6, then 1, 3, 5, 7, 9.
            static constexpr int START[4] = {0, 4, 2, 1}, STEP[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4 && ok; ++p)
                for (int y = START[p]; y < d.Height && ok; y += STEP[p])
                    ok = readRow(y);
        } else {
            for (int y = 0; y < d.Height && ok; ++y)
                ok = readRow(y);
        }
        if (!ok) {
            m_error = GifError(g->Error);
            return false;
        }

        // Copied before drawing, because this disposal brings back the canvas as it was without
        // this frame.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int k = raster[static_cast<std::size_t>(y) * d.Width + x];
                // Transparent pixels, and indices past the colour table, leave what earlier frames
                // drew. Without a transparent colour gcb holds -1, which no index equals.
                if (k == gcb.TransparentColor || k >= map->ColorCount) continue;
                std::uint8_t* p =
                    &canvas[(static_cast<std::size_t>(d.Top + y) * w + d.Left + x) * 4];
                p[0] = map->Colors[k].Red;
                p[1] = map->Colors[k].Green;
                p[2] = map->Colors[k].Blue;
                p[3] = 255;
            }
        }
        // A delay of 0 or 1 becomes 10; 2 and up are kept.
        const int delay = gcb.DelayTime < MIN_DELAY_CS ? DEFAULT_DELAY_CS : gcb.DelayTime;
        m_frames.push_back({canvas, delay});
        m_totalCs += delay;
        // Tested after each frame, so the sum stops soon after 30000 cs and cannot overflow an
        // int.
        if (m_totalCs > VideoLimits::MAX_SECONDS * 100.0) {
            m_error = "longer than the limit";
            return false;
        }
        // Disposal comes after the frame is kept, as it only prepares the canvas for the next one.
        // Background here means transparent, and only inside the frame's rectangle.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = d.Top; y < d.Top + d.Height; ++y)
                std::memset(&canvas[(static_cast<std::size_t>(y) * w + d.Left) * 4], 0,
                            static_cast<std::size_t>(d.Width) * 4);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
        // A control block holds for one image only; without this the next image would inherit its
        // delay, transparency and disposal.
        gcb = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    if (m_frames.empty()) {
        m_error = "no frames";
        return false;
    }
    return true;
}

}  // namespace Platform
