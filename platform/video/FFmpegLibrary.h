#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace Platform {

#define POLICE_FFMPEG_CALLS(X)          \
    X(av_dict_free)                     \
    X(av_dict_set)                      \
    X(av_find_input_format)             \
    X(av_frame_alloc)                   \
    X(av_frame_free)                    \
    X(av_frame_unref)                   \
    X(av_log_set_callback)              \
    X(av_log_set_level)                 \
    X(av_max_alloc)                     \
    X(av_packet_alloc)                  \
    X(av_packet_free)                   \
    X(av_packet_unref)                  \
    X(av_read_frame)                    \
    X(av_seek_frame)                    \
    X(av_strerror)                      \
    X(avcodec_alloc_context3)           \
    X(avcodec_find_decoder)             \
    X(avcodec_flush_buffers)            \
    X(avcodec_free_context)             \
    X(avcodec_open2)                    \
    X(avcodec_parameters_to_context)    \
    X(avcodec_receive_frame)            \
    X(avcodec_send_packet)              \
    X(avformat_close_input)             \
    X(avformat_find_stream_info)        \
    X(avformat_index_get_entries_count) \
    X(avformat_index_get_entry)         \
    X(avformat_open_input)              \
    X(avio_size)                        \
    X(sws_freeContext)                  \
    X(sws_getCachedContext)             \
    X(sws_scale)

// FFmpeg's calls, from its libraries opened (dlopen) when the first MP4 is opened: they bring
// about a hundred shared objects with them, which a run that plays no MP4 never loads. Any
// thread.
struct FFmpegLibrary {
#define POLICE_FFMPEG_CALL(name) decltype(&::name) name = nullptr;
    POLICE_FFMPEG_CALLS(POLICE_FFMPEG_CALL)
#undef POLICE_FFMPEG_CALL

    // The calls, opened on the first call; null when a library or a call is missing, with the
    // reason in `why` (the same on every call).
    static const FFmpegLibrary* Open(std::string* why);
    // Opens them on a thread of its own, for a caller that knows an MP4 is coming: its player
    // then does not wait for the loading. Nothing once they are open or being opened.
    static void OpenSoon();
};

}  // namespace Platform
