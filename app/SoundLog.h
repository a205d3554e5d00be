#pragma once

#include <filesystem>

namespace App {

// `police --sound-log FILE`: one line for every clip the game starts, written
// and flushed as it starts, headless too (the audio layer times clips without
// a device):
//
//   12.350 Click press GameCanvas/StartScreen/PlayButton
//
// the audio clock in seconds (simulated time in a stepped run), the clip, and
// what started it (Engine::AudioSystem::Event::cause). The file is written
// anew. Main thread.
class SoundLog {
public:
    // False when the file cannot be opened (one log line); an empty path switches it off.
    static bool Open(const std::filesystem::path& file);
    static void Close();
};

}  // namespace App
