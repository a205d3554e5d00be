/*
 * Plays a made-up clip without opening the path it is given. One process-wide Stand holds the
 * current script and the recorded calls, and each player copies the script when constructed, so a
 * later SetScript or Reset affects only players made after it. Poll counts its own calls until the
 * clip is ready.
 */
#include "platform/video/ScriptedVideoPlayer.h"

#include "platform/device/Log.h"

#include <utility>

namespace Platform {

namespace {

struct Stand {
    ScriptedVideoPlayer::Script script;
    std::vector<std::string> calls;
};

Stand& stand() {
    static Stand s;
    return s;
}

// Scrambles the bits so that neighbouring frame numbers give unlike colours.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

void ScriptedVideoPlayer::SetScript(Script script) {
    stand().script = std::move(script);
}
const ScriptedVideoPlayer::Script& ScriptedVideoPlayer::script() {
    return stand().script;
}
const std::vector<std::string>& ScriptedVideoPlayer::calls() {
    return stand().calls;
}

void ScriptedVideoPlayer::Record(std::string call) {
    Log::Info("video", "scripted player: {}", call);
    stand().calls.push_back(std::move(call));
}

void ScriptedVideoPlayer::Reset() {
    stand() = Stand{};
}

ScriptedVideoPlayer::ScriptedVideoPlayer(std::string path, int outWidth, int outHeight)
    : m_script(stand().script),
      m_path(std::move(path)),
      m_outWidth(outWidth),
      m_outHeight(outHeight) {
    // Frame divides by this count, so it must not be 0.
    if (m_script.frameCount < 1) m_script.frameCount = 1;
}

VideoDecoder::Status ScriptedVideoPlayer::Poll() {
    switch (m_script.outcome) {
        case Outcome::NeverPrepares:
            return Status::Preparing;
        case Outcome::Fails:
            return Status::Failed;
        case Outcome::Prepares:
            break;
    }
    // With prepareAfterFrames at 2, the first two polls answer Preparing and the third Ready.
    if (m_polls < m_script.prepareAfterFrames) {
        ++m_polls;
        return Status::Preparing;
    }
    return Status::Ready;
}

std::string ScriptedVideoPlayer::error() const {
    return m_script.outcome == Outcome::Fails ? m_script.error : std::string();
}

bool ScriptedVideoPlayer::Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) {
    if (serial < 0) return false;
    const auto index = static_cast<std::uint32_t>(serial % m_script.frameCount);
    // The whole picture is one opaque colour taken from the low 24 bits, the same for the same
    // seed and index.
    const std::uint32_t c = Mix(m_script.seed * 0x9e3779b9U + index);
    rgba.resize(static_cast<std::size_t>(m_outWidth) * m_outHeight * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<std::uint8_t>(c);
        rgba[i + 1] = static_cast<std::uint8_t>(c >> 8);
        rgba[i + 2] = static_cast<std::uint8_t>(c >> 16);
        rgba[i + 3] = 255;
    }
    return true;
}

}  // namespace Platform
