#include "platform/video/FFmpegDecoder.h"

#include "platform/device/Log.h"
#include "platform/video/FFmpegLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

// Once FFmpegDecoder::Run has opened them.
const FFmpegLibrary& Av() {
    return *FFmpegLibrary::Open(nullptr);
}

// FFmpeg writes to stderr unless told otherwise; its errors go to our log.
void RouteFfmpegLog(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty()) Log::Warning("video", "ffmpeg: {}", text);
}

// The most FFmpeg may ask for in one block: one RGBA picture at the largest side a clip may
// have. A few bytes of sample table can promise millions of samples, and the demuxer grows its
// index for them a doubling at a time, gigabytes and seconds for a file of two kilobytes.
constexpr std::size_t MAX_BLOCK_BYTES =
    std::size_t{VideoLimits::MAX_SIDE} * VideoLimits::MAX_SIDE * 4;

void SetUpOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Av().av_log_set_level(AV_LOG_ERROR);
        Av().av_log_set_callback(RouteFfmpegLog);
        Av().av_max_alloc(MAX_BLOCK_BYTES);
    });
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(code, text, sizeof text);
    return text;
}

bool SideOk(int w, int h) {
    return w > 0 && h > 0 && w <= VideoLimits::MAX_SIDE && h <= VideoLimits::MAX_SIDE;
}

}  // namespace

// What only the worker touches.
struct FFmpegDecoder::Worker {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;

    ~Worker() {
        Av().av_frame_free(&frame);
        Av().av_packet_free(&packet);
        Av().sws_freeContext(sws);
        Av().avcodec_free_context(&codec);
        Av().avformat_close_input(&format);
    }
};

FFmpegDecoder::FFmpegDecoder(std::string path, int outWidth, int outHeight, bool loop)
    : m_path(std::move(path)), m_outWidth(outWidth), m_outHeight(outHeight), m_loop(loop) {
    m_thread = std::thread([this] { Run(); });
}

FFmpegDecoder::~FFmpegDecoder() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

VideoDecoder::Status FFmpegDecoder::Poll() {
    std::unique_lock lock(m_mutex);
    // Opening takes about a millisecond: waiting for it keeps the frame at
    // which a clip is prepared the same from run to run.
    m_changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS),
                       [this] { return m_status != Status::Preparing; });
    return m_status;
}

std::string FFmpegDecoder::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

double FFmpegDecoder::length() const {
    return m_frameRate > 0.0 ? static_cast<double>(m_frameCount) / m_frameRate : 0.0;
}

std::int64_t FFmpegDecoder::SerialAt(double seconds) const {
    // The margin keeps a sum of steps that falls a hair short of a frame's
    // time (0.1 added eight times) on that frame.
    return std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::floor(seconds * m_frameRate + 1e-6)));
}

void FFmpegDecoder::SetLooping(bool loop) {
    {
        std::lock_guard lock(m_mutex);
        m_loop = loop;
    }
    m_changed.notify_all();
}

bool FFmpegDecoder::Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) {
    return FrameBy(serial, rgba,
                   std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS));
}

bool FFmpegDecoder::FrameIfReady(std::int64_t serial, std::vector<std::uint8_t>& rgba) {
    return FrameBy(serial, rgba, std::chrono::steady_clock::time_point::min());
}

bool FFmpegDecoder::FrameBy(std::int64_t serial, std::vector<std::uint8_t>& rgba,
                            std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    if (serial > m_wanted) m_wanted = serial;
    m_changed.notify_all();
    for (;;) {
        while (!m_ready.empty() && m_ready.front().first < serial) {
            Recycle(std::move(m_ready.front().second));
            m_ready.pop_front();
            m_changed.notify_all();
        }
        if (!m_ready.empty() && m_ready.front().first == serial) {
            rgba.swap(m_ready.front().second);
            Recycle(std::move(m_ready.front().second));
            m_ready.pop_front();
            m_changed.notify_all();
            return true;
        }
        if (!m_ready.empty() || m_ended || m_status == Status::Failed) return false;
        if (deadline == std::chrono::steady_clock::time_point::min() ||
            m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
}

void FFmpegDecoder::Recycle(std::vector<std::uint8_t> buffer) {
    if (buffer.capacity() > 0 && m_spare.size() < AHEAD) m_spare.push_back(std::move(buffer));
}

void FFmpegDecoder::Fail(std::string why) {
    Log::Warning("video", "'{}' refused: {}", m_path, why);
    {
        std::lock_guard lock(m_mutex);
        m_status = Status::Failed;
        m_error = std::move(why);
        m_ended = true;
    }
    m_changed.notify_all();
}

void FFmpegDecoder::Run() {
    std::string missing;
    if (!FFmpegLibrary::Open(&missing)) return Fail("FFmpeg cannot be loaded: " + missing);
    SetUpOnce();
    Worker w;
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const AVInputFormat* mp4 = Av().av_find_input_format("mp4");
    // Named as a file: URL, so no part of the name can pick another protocol.
    const std::string url = "file:" + m_path;
    int r = Av().avformat_open_input(&w.format, url.c_str(), mp4, &options);
    Av().av_dict_free(&options);  // left full when opening fails
    if (r < 0) return Fail("not an MP4 file (" + AvError(r) + ")");

    // The first video stream, whatever the others are.
    for (unsigned i = 0; i < w.format->nb_streams; ++i) {
        if (w.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && w.stream < 0)
            w.stream = static_cast<int>(i);
        else
            w.format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (w.stream < 0) return Fail("no video stream");
    AVStream* st = w.format->streams[w.stream];
    // The header's size before anything is decoded at it.
    if (!SideOk(st->codecpar->width, st->codecpar->height))
        return Fail("picture " + std::to_string(st->codecpar->width) + " x " +
                    std::to_string(st->codecpar->height) + " is over the limit");
    // The sample table's promises, before a single frame is decoded: the
    // demuxer read them from the header.
    const std::int64_t frames = st->nb_frames;
    if (frames <= 0) return Fail("frame count unknown");
    if (frames > VideoLimits::MAX_FRAMES)
        return Fail(std::to_string(frames) + " frames is over the limit");
    double seconds =
        st->duration > 0 ? static_cast<double>(st->duration) * av_q2d(st->time_base) : 0.0;
    if (seconds <= 0.0 && w.format->duration > 0)
        seconds = static_cast<double>(w.format->duration) / AV_TIME_BASE;
    if (!(seconds > 0.0)) return Fail("duration unknown");
    if (seconds > VideoLimits::MAX_SECONDS)
        return Fail(std::to_string(seconds) + " s is over the limit");

    // A download cut short keeps its sample table (the moov atom comes first
    // in a streamable file) but misses the samples: FFmpeg would only end
    // early, as if the clip were shorter.
    const std::int64_t fileSize = w.format->pb ? Av().avio_size(w.format->pb) : -1;
    const int entries = Av().avformat_index_get_entries_count(st);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = Av().avformat_index_get_entry(st, i);
        if (e && fileSize >= 0 && e->pos + e->size > fileSize)
            return Fail("file cut short: its frames reach past its end");
    }

    if ((r = Av().avformat_find_stream_info(w.format, nullptr)) < 0)
        return Fail("stream cannot be read (" + AvError(r) + ")");
    if (!SideOk(st->codecpar->width, st->codecpar->height))
        return Fail("picture " + std::to_string(st->codecpar->width) + " x " +
                    std::to_string(st->codecpar->height) + " is over the limit");

    const AVCodec* decoder = Av().avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return Fail("no decoder for its codec");
    w.codec = Av().avcodec_alloc_context3(decoder);
    if (!w.codec || Av().avcodec_parameters_to_context(w.codec, st->codecpar) < 0)
        return Fail("decoder cannot be set up");
    w.codec->thread_count = 1;  // small clips: threads cost more to start than they save
    if ((r = Av().avcodec_open2(w.codec, decoder, nullptr)) < 0)
        return Fail("decoder cannot be opened (" + AvError(r) + ")");
    w.packet = Av().av_packet_alloc();
    w.frame = Av().av_frame_alloc();
    if (!w.packet || !w.frame) return Fail("out of memory");

    double rate = av_q2d(st->avg_frame_rate);
    if (!(rate > 0.0)) rate = static_cast<double>(frames) / seconds;
    {
        std::lock_guard lock(m_mutex);
        m_frameCount = frames;
        m_frameRate = rate;
        m_width = st->codecpar->width;
        m_height = st->codecpar->height;
        m_status = Status::Ready;
    }
    m_changed.notify_all();

    const std::size_t bytes = static_cast<std::size_t>(m_outWidth) * m_outHeight * 4;
    std::int64_t pass = 0;
    std::int64_t inPass = 0;
    // Scales one decoded frame into the queue; false when told to stop.
    auto deliver = [&]() -> bool {
        AVFrame* f = w.frame;
        if (!SideOk(f->width, f->height)) {
            Fail("a frame of " + std::to_string(f->width) + " x " + std::to_string(f->height) +
                 " is over the limit");
            return false;
        }
        if (inPass >= frames) return true;  // more than the table promised: not shown
        const std::int64_t serial = pass * frames + inPass++;
        std::vector<std::uint8_t> out;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || m_ready.size() < AHEAD; });
            if (m_stop) return false;
            if (serial < m_wanted) return true;  // already passed: no need to scale it
            if (!m_spare.empty()) {
                out = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        out.resize(bytes);
        w.sws = Av().sws_getCachedContext(w.sws, f->width, f->height, AVPixelFormat(f->format),
                                          m_outWidth, m_outHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                          nullptr, nullptr, nullptr);
        if (!w.sws) {
            Fail("frame cannot be scaled");
            return false;
        }
        std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
        int lines[4] = {m_outWidth * 4, 0, 0, 0};
        Av().sws_scale(w.sws, f->data, f->linesize, 0, f->height, dst, lines);
        {
            std::lock_guard lock(m_mutex);
            m_ready.emplace_back(serial, std::move(out));
        }
        m_changed.notify_all();
        return true;
    };
    auto drain = [&]() -> bool {
        while (Av().avcodec_receive_frame(w.codec, w.frame) >= 0) {
            const bool go = deliver();
            Av().av_frame_unref(w.frame);
            if (!go) return false;
        }
        return true;
    };

    for (;;) {
        r = Av().av_read_frame(w.format, w.packet);
        if (r >= 0) {
            bool go = true;
            if (w.packet->stream_index == w.stream) {
                // A bad packet shows as a missing frame.
                Av().avcodec_send_packet(w.codec, w.packet);
                go = drain();
            }
            Av().av_packet_unref(w.packet);
            if (!go) return;
            continue;
        }
        if (r != AVERROR_EOF) return Fail("read failed (" + AvError(r) + ")");
        Av().avcodec_send_packet(w.codec, nullptr);  // the frames the decoder still holds
        if (!drain()) return;
        if (inPass < frames)
            return Fail("only " + std::to_string(inPass) + " of " + std::to_string(frames) +
                        " frames decode");
        bool loop;
        {
            std::lock_guard lock(m_mutex);
            loop = m_loop && !m_stop;
        }
        if (!loop) break;
        if ((r = Av().av_seek_frame(w.format, w.stream, 0, AVSEEK_FLAG_BACKWARD)) < 0)
            return Fail("cannot go back to the start (" + AvError(r) + ")");
        Av().avcodec_flush_buffers(w.codec);
        ++pass;
        inPass = 0;
    }
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

}  // namespace Platform
