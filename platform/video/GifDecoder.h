#pragma once

#include "platform/video/VideoDecoder.h"

#include <string>
#include <vector>

namespace Platform {

// An animated GIF from a local file, decoded whole when it is made (frames
// composed on the screen as their disposal says, each held for its delay)
// and stretched to the player's size when shown. Read record by record
// rather than slurped, so a frame is checked against its screen and the
// limits before any of its pixels are allocated: a frame that does not lie
// inside its screen refuses the file.
class GifDecoder final : public VideoDecoder {
public:
    // Browsers hold frames of 0 or 1 centiseconds for 10; so do we.
    static constexpr int MIN_DELAY_CS = 2;
    static constexpr int DEFAULT_DELAY_CS = 10;

    GifDecoder(const std::string& path, int outWidth, int outHeight);

    Status Poll() override { return m_error.empty() ? Status::Ready : Status::Failed; }
    std::string error() const override { return m_error; }
    std::int64_t frameCount() const override { return static_cast<std::int64_t>(m_frames.size()); }
    double frameRate() const override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    double length() const override { return m_totalCs / 100.0; }
    std::int64_t SerialAt(double seconds) const override;
    bool Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) override;

    // Composed screen pixels (width × height × 4) and delays, for tests.
    const std::vector<std::uint8_t>& screen(std::size_t index) const {
        return m_frames[index].rgba;
    }
    int delayCs(std::size_t index) const { return m_frames[index].delayCs; }

private:
    struct Frame_ {
        std::vector<std::uint8_t> rgba;
        int delayCs = DEFAULT_DELAY_CS;
    };
    bool Load(const std::string& path);

    int m_outWidth;
    int m_outHeight;
    int m_width = 0;
    int m_height = 0;
    std::vector<Frame_> m_frames;
    int m_totalCs = 0;
    std::string m_error;
};

}  // namespace Platform
