#pragma once

#include "platform/video/VideoDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// The video back end's stand-in, for tests and headless runs that must not
// depend on a file's decoding: it prepares after a set number of engine
// frames, never, or fails, and then shows one new frame every tick, its
// pixels made from the seed and the frame number (so two frames differ and
// a run repeats). Every player call is written to the log and kept in
// calls() while it stands in. Main thread.
class ScriptedVideoPlayer final : public VideoDecoder {
public:
    enum class Outcome { Prepares, NeverPrepares, Fails };
    struct Script {
        Outcome outcome = Outcome::Prepares;
        int prepareAfterFrames = 1;  // polls before it is ready (0: at once)
        std::int64_t frameCount = 20;
        int width = 256;
        int height = 256;
        std::uint32_t seed = 1;
        std::string error = "scripted failure";
    };

    // Read when a player prepares.
    static void SetScript(Script script);
    static const Script& script();
    // Every call made to players while the stand-in is in use, in order
    // ("Prepare file.mp4", "Play", "SetDirectAudioMute 0 true", ...).
    static const std::vector<std::string>& calls();
    static void Record(std::string call);
    // The default script and no calls.
    static void Reset();

    ScriptedVideoPlayer(std::string path, int outWidth, int outHeight);

    Status Poll() override;
    std::string error() const override;
    std::int64_t frameCount() const override { return m_script.frameCount; }
    double frameRate() const override { return 0.0; }
    int width() const override { return m_script.width; }
    int height() const override { return m_script.height; }
    double length() const override { return 0.0; }
    std::int64_t SerialAt(double) const override { return 0; }
    bool framePerTick() const override { return true; }
    bool Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) override;

private:
    Script m_script;
    std::string m_path;
    int m_outWidth;
    int m_outHeight;
    int m_polls = 0;
};

}  // namespace Platform
