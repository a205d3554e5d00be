#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// What a downloaded video may be at most. A file over any of them is refused
// before its frames are decoded: a small file can declare a huge picture or
// an endless clip, and the decoders would allocate what it declares.
struct VideoLimits {
    static constexpr int MAX_SIDE = 4096;
    static constexpr std::int64_t MAX_FRAMES = 9000;
    static constexpr double MAX_SECONDS = 300.0;
    // Decoded GIF frames are kept whole (frames x width x height x 4 bytes): one creative
    // may take this much of a run's memory at most.
    static constexpr std::size_t MAX_GIF_BYTES = std::size_t{32} << 20;
};

// One back end of the video player: opens one clip and hands out its frames
// as RGBA pixels of the size the player draws into (stretched). The player
// asks for frames by serial number (pass × frameCount + index), so a looping
// clip's serials only grow and a back end decoding ahead never goes back.
// Main thread, except inside a back end's own worker.
class VideoDecoder {
public:
    enum class Status { Preparing, Ready, Failed };

    virtual ~VideoDecoder() = default;

    // Where opening stands; called by the player once a frame. A back end
    // that decodes on a worker may fail later too (a damaged frame).
    virtual Status Poll() = 0;
    // Why it failed ("" before).
    virtual std::string error() const = 0;

    // Valid once Ready.
    virtual std::int64_t frameCount() const = 0;
    virtual double frameRate() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Seconds of one pass.
    virtual double length() const = 0;
    // The serial of the frame shown `seconds` after the start, passes
    // counted (a looping clip's second pass starts at frameCount()).
    virtual std::int64_t SerialAt(double seconds) const = 0;
    // A back end that moves on one frame per engine frame, whatever the
    // time (the scripted stand-in): the player then counts ticks.
    virtual bool framePerTick() const { return false; }
    // Whether to go on after the last frame; may change while playing.
    virtual void SetLooping(bool /*loop*/) {}

    // The pixels of frame `serial` into `rgba` (outWidth × outHeight × 4
    // bytes); false when it is not there (not decoded in time, or past the
    // end of a clip that does not loop).
    virtual bool Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) = 0;
    // The same without waiting for a back end that decodes ahead: false when it is not
    // decoded yet. For a player whose frames nobody sees.
    virtual bool FrameIfReady(std::int64_t serial, std::vector<std::uint8_t>& rgba) {
        return Frame(serial, rgba);
    }
};

// Nearest-pixel stretch of an RGBA picture into another size.
void StretchRgba(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst,
                 int dstWidth, int dstHeight);

}  // namespace Platform
