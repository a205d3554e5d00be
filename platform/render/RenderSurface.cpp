/*
 * Draws frames into an off-screen framebuffer, reads them back and encodes them as PNG. DrawFrame
 * marks the cached pixels stale, and the next PixelAt or CopyPixels fetches them once through
 * ReadBack. The GL objects are tied to the context recorded in m_context, so methods compare it
 * with the current one before using them. EncodePng works on plain memory without GL: it deflates
 * bands of rows in parallel and joins them in order into one zlib stream, which WritePng puts in a
 * file.
 */
#include "platform/render/RenderSurface.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/render/GLContext.h"

#include <epoxy/gl.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace Engine {

std::unique_ptr<RenderSurface> RenderSurface::Create(int width, int height) {
    if (width < 1 || height < 1) {
        Platform::Log::Error("render", "no {}x{} drawing surface: empty", width, height);
        return nullptr;
    }
    if (!GLContext::MakeCurrent()) return nullptr;
    std::unique_ptr<RenderSurface> s(new RenderSurface);
    s->m_width = width;
    s->m_height = height;
    // Make() has already freed its GL objects when it fails, so dropping the half-built surface
    // here is enough.
    if (!s->Make()) return nullptr;
    return s;
}

// Builds colour and depth-stencil storage for the current context and records that context first,
// because Free() deletes names only when the recorded context is the current one. On failure
// m_context is back at 0, which makes the next DrawFrame try again.
bool RenderSurface::Make() {
    m_context = GLContext::current();
    GLuint names[2] = {};
    glGenRenderbuffers(2, names);
    m_color = names[0];
    m_depth = names[1];
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_width, m_height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    m_framebuffer = fb;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Platform::Log::Error("render", "no {}x{} framebuffer (status {:#x})", m_width, m_height,
                             status);
        Free();
        return false;
    }
    return true;
}

void RenderSurface::Free() {
    // GL names belong to the context they were made in; one gone took them along.
    if (m_context != 0 && m_context == GLContext::current()) {
        GLuint fb = m_framebuffer;
        GLuint rb[2] = {m_color, m_depth};
        if (fb) glDeleteFramebuffers(1, &fb);
        // GL ignores the name 0 here, so a partly made pair needs no test.
        glDeleteRenderbuffers(2, rb);
    }
    m_framebuffer = m_color = m_depth = 0;
    m_context = 0;
}

RenderSurface::~RenderSurface() {
    // MakeCurrent may bring up a different context from the one recorded; Free() then forgets the
    // names without deleting them, as they could belong to other objects there.
    if (m_context != 0 && GLContext::MakeCurrent()) Free();
}

bool RenderSurface::DrawFrame(const FrameDrawer::Options& options) {
    // Comes before any early return, so that even a failed draw makes the next read fetch the
    // pixels again.
    m_pixelsFresh = false;
    if (!GLContext::MakeCurrent()) return false;
    if (m_context != GLContext::current()) {
        // The window opened or closed since: make the framebuffer again here.
        m_framebuffer = m_color = m_depth = 0;
        if (!Make()) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const bool ok = m_drawer.Draw(OutputMapping::Fit(m_width, m_height), options);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Fills the cache at most once per DrawFrame. It is const because only the mutable cache changes.
// When the framebuffer's context is gone, the cache becomes all zeros, transparent black, and
// counts as fresh until the next draw.
void RenderSurface::ReadBack() const {
    if (m_pixelsFresh) return;
    m_pixels.resize(static_cast<std::size_t>(m_width) * m_height * 4);
    if (m_context != 0 && GLContext::MakeCurrent() && m_context == GLContext::current()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else {
        std::fill(m_pixels.begin(), m_pixels.end(), 0);
    }
    m_pixelsFresh = true;
}

Color RenderSurface::PixelAt(int screenX, int screenY) const {
    if (screenX < 0 || screenY < 0 || screenX >= m_width || screenY >= m_height)
        return Color::clear();
    ReadBack();
    // Screen points and the cached rows both start at the bottom, so no flip is needed. In a
    // surface 1920 wide, point (10, 2) is at byte (2 * 1920 + 10) * 4 = 15400.
    const std::uint8_t* p =
        m_pixels.data() + (static_cast<std::size_t>(screenY) * m_width + screenX) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::vector<std::uint8_t> RenderSurface::CopyPixels() const {
    std::vector<std::uint8_t> out;
    CopyPixelsInto(out);
    return out;
}

void RenderSurface::CopyPixelsInto(std::vector<std::uint8_t>& out) const {
    ReadBack();
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    out.resize(row * m_height);
    // Turns the picture over, since the cache starts at the bottom row and callers expect the top
    // one first: at height 1080, output row 0 comes from cached row 1079.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * row,
                    m_pixels.data() + static_cast<std::size_t>(m_height - 1 - y) * row, row);
}

// Does not make a context current itself: the target is whatever draw framebuffer the caller has
// bound, and switching would lose it. Only the read binding is touched, and it is left at 0.
void RenderSurface::BlitTo(int x, int y, int width, int height) const {
    if (m_context == 0 || m_context != GLContext::current()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBlitFramebuffer(0, 0, m_width, m_height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

namespace {

// Highest byte first, the order both PNG fields and the zlib checksum use: 0x01020304 is written
// as 1, 2, 3, 4.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Appends one chunk: length, type, data, CRC of type and data.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
           std::size_t size) {
    PutU32(out, static_cast<std::uint32_t>(size));
    // An index rather than a pointer, because the inserts may move the buffer. It marks the type,
    // where the CRC starts; the length before it is not covered.
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + at, static_cast<uInt>(size + 4));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

namespace {

// One band of rows, filtered and deflated as raw deflate blocks that the
// next band's blocks may follow (a sync flush; the last band finishes).
struct Band {
    std::vector<std::uint8_t> packed;
    // The starting value of an Adler-32 sum, not 0.
    uLong adler = 1;
    // Needed by adler32_combine to join this band's sum to those before it.
    uLong length = 0;  // filtered bytes
    // Stays false if PackBand returns early, so a band that never started counts as failed.
    bool ok = false;
};

// Runs on several threads at once, each with its own Band and z_stream; the source pixels are only
// read.
void PackBand(const std::uint8_t* rgba, int width, int y0, int y1, bool last, Band& band) {
    z_stream z{};
    // Negative window bits ask for raw deflate with no zlib header or trailer, since EncodePng
    // writes one of each around all the bands.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> row(rowBytes + 1);
    const auto rows = static_cast<std::size_t>(std::max(0, y1 - y0));
    band.packed.resize(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * rows)) + 16);
    z.next_out = band.packed.data();
    z.avail_out = static_cast<uInt>(band.packed.size());
    bool ok = true;
    for (int y = y0; y < y1 && ok; ++y) {
        // The "sub" filter (each byte less the one a pixel to its left) turns
        // the flat stretches of a game's screen into zeros.
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * rowBytes;
        // Each PNG row starts with its filter type, 1 for "sub". The first pixel has no left
        // neighbour and is copied as it is; later bytes wrap modulo 256, so 5 after 10 becomes
        // 251.
        row[0] = 1;
        std::memcpy(row.data() + 1, src, 4);
        for (std::size_t i = 4; i < rowBytes; ++i)
            row[i + 1] = static_cast<std::uint8_t>(src[i] - src[i - 4]);
        // The checksum covers the filtered bytes, filter type included, because those are what a
        // decoder inflates.
        band.adler = adler32(band.adler, row.data(), static_cast<uInt>(row.size()));
        band.length += static_cast<uLong>(row.size());
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const bool end = y + 1 == y1;
        const int rc = deflate(&z, end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
        // All input must be taken before the next turn, which overwrites the row buffer. Only the
        // last band's last row may end the stream.
        ok = (end && last) ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    }
    band.packed.resize(static_cast<std::size_t>(z.total_out));
    deflateEnd(&z);
    band.ok = ok;
}

}  // namespace

bool EncodePng(int width, int height, const std::uint8_t* rgba, std::vector<std::uint8_t>& out,
               int threads) {
    out.clear();
    if (width <= 0 || height <= 0 || !rgba) return false;
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), SIGNATURE, SIGNATURE + 8);
    std::uint8_t header[13] = {0};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits a channel
    header[9] = 6;  // red, green, blue, alpha
    Chunk(out, "IHDR", header, sizeof header);

    // Bands of rows deflated side by side at the fastest level (screenshots
    // are many and large), then joined into one zlib stream.
    const int bands = std::clamp(threads, 1, std::max(1, height / 16));
    // Sized before any thread starts and never resized, since the workers hold references to its
    // elements.
    std::vector<Band> packed(static_cast<std::size_t>(bands));
    std::vector<std::thread> workers;
    for (int i = 0; i < bands; ++i) {
        const int y0 = height * i / bands, y1 = height * (i + 1) / bands;
        const bool last = i + 1 == bands;
        if (i + 1 < bands) {
            workers.emplace_back(PackBand, rgba, width, y0, y1, last,
                                 std::ref(packed[static_cast<std::size_t>(i)]));
        } else {
            // The last band is packed on the calling thread, so one fewer thread is started than
            // there are bands.
            PackBand(rgba, width, y0, y1, last, packed[static_cast<std::size_t>(i)]);
        }
    }
    for (std::thread& t : workers)
        t.join();
    std::vector<std::uint8_t> stream{0x78, 0x01};  // deflate, 32 KB window, fastest
    uLong adler = 1;
    // Order matters both for the blocks and for the combined checksum. A failed band returns false
    // with only the signature and header in the output.
    for (const Band& b : packed) {
        if (!b.ok) return false;
        stream.insert(stream.end(), b.packed.begin(), b.packed.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
    }
    PutU32(stream, static_cast<std::uint32_t>(adler));
    Chunk(out, "IDAT", stream.data(), stream.size());
    Chunk(out, "IEND", nullptr, 0);
    return true;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba,
              std::string* error, int threads) {
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(width, height, rgba, bytes, threads)) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    // A screenshot is for the user to look at and share, not a private save.
    if (!Platform::AtomicFile::Write(file, std::span<const std::uint8_t>(bytes),
                                     Platform::AtomicFile::Mode::Shared)) {
        if (error) *error = "the file could not be written";
        return false;
    }
    return true;
}

}  // namespace Engine
