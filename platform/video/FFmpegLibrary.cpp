#include "platform/video/FFmpegLibrary.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <system_error>
#include <thread>

namespace Platform {

namespace {

#define POLICE_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)
// The versions the headers are of: a call's signature holds only within its major version.
constexpr std::array<const char*, 4> LIBRARIES = {
    POLICE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    POLICE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    POLICE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    POLICE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef POLICE_SONAME

struct Opened {
    FFmpegLibrary calls;
    std::string why;  // empty when every call is there
};

Opened OpenAll() {
    Opened opened;
    std::array<void*, LIBRARIES.size()> handles{};
    for (std::size_t i = 0; i < LIBRARIES.size(); ++i) {
        handles[i] = dlopen(LIBRARIES[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            opened.why = why ? why : std::string(LIBRARIES[i]) + " cannot be opened";
            return opened;
        }
    }
    // Kept open for the life of the process: decoders on other threads may use them any time.
    auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name)) return symbol;
        return nullptr;
    };
#define POLICE_FFMPEG_CALL(name)                                          \
    opened.calls.name = reinterpret_cast<decltype(&::name)>(find(#name)); \
    if (!opened.calls.name) {                                             \
        opened.why = "FFmpeg lacks " #name;                               \
        return opened;                                                    \
    }
    POLICE_FFMPEG_CALLS(POLICE_FFMPEG_CALL)
#undef POLICE_FFMPEG_CALL
    return opened;
}

}  // namespace

const FFmpegLibrary* FFmpegLibrary::Open(std::string* why) {
    // Never destroyed: a decoder, or the opening thread, may still use it while the process
    // exits.
    static const Opened* opened = new Opened(OpenAll());
    if (why) *why = opened->why;
    return opened->why.empty() ? &opened->calls : nullptr;
}

void FFmpegLibrary::OpenSoon() {
    static std::atomic<bool> asked{false};
    if (asked.exchange(true)) return;
    try {
        std::thread([] { Open(nullptr); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the first decoder opens them itself.
    }
}

}  // namespace Platform
