/*
 * Ties one open file to a listener on the audio system that writes a line per clip start. Both are
 * held in static state, so there is one log at a time.
 */
#include "app/SoundLog.h"

#include "platform/audio/AudioSystem.h"
#include "platform/device/Log.h"

#include <fmt/format.h>

#include <cstdio>

namespace App {

namespace {
std::FILE* s_file = nullptr;
}

bool SoundLog::Open(const std::filesystem::path& file) {
    // Ends an earlier log first; with an empty path nothing more happens.
    Close();
    if (file.empty()) return true;
    s_file = std::fopen(file.c_str(), "wb");
    if (!s_file) {
        Platform::Log::Warning("app", "cannot open the sound log {}", file.string());
        return false;
    }
    Engine::AudioSystem::SetStartListener([](const Engine::AudioSystem::Event& e) {
        if (!s_file) return;
        const std::string line = fmt::format("{:.3f} {} {}\n", e.time, e.clip, e.cause);
        std::fwrite(line.data(), 1, line.size(), s_file);
        std::fflush(s_file);
    });
    return true;
}

void SoundLog::Close() {
    // The listener goes before the file, so no later clip start reaches a closed file.
    Engine::AudioSystem::SetStartListener({});
    if (s_file) std::fclose(s_file);
    s_file = nullptr;
}

}  // namespace App
