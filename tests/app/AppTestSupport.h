#pragma once

// Running the `police` program from a test and reading what it printed and
// the pictures it saved.

#include "AppTestPaths.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace AppTest {

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs a shell command line; the exit code is -1 when the program did not exit by itself.
inline ProcessResult RunShell(const std::string& command) {
    ProcessResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline ProcessResult RunPolice(const std::string& arguments) {
    return RunShell(std::string(POLICE_BINARY) + " " + arguments + " 2>&1");
}

// With `prefix` (environment settings, a wrapper program) in front of the program.
inline ProcessResult RunPolice(const std::string& prefix, const std::string& arguments) {
    return RunShell(prefix + " " + POLICE_BINARY + " " + arguments + " 2>&1");
}

// A run of `police` at 540 x 960 with no backend, outside the EU (no consent
// pop-up), over the data folder
// `dir`/data in which an officer was chosen in an earlier run (so no
// character selection), replaying `input` ("" for none) and saving its last
// frame as `dir`/shot.png. `extra` adds options.
struct ShotRun {
    ProcessResult result;
    std::filesystem::path picture;
};
inline ShotRun RunWithChosenOfficer(const std::filesystem::path& dir, int frames,
                                    const std::string& input, const std::string& extra = "") {
    const std::filesystem::path data = dir / "data";
    Platform::Paths::SetDataDir(data);
    Platform::Prefs::SetString("BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})");
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    std::string options = "--frames " + std::to_string(frames) +
                          " --backend off --device screenWidth=540 --device screenHeight=960" +
                          " --device country=US" + extra;
    if (!input.empty()) {
        const std::filesystem::path script = dir / "input.txt";
        std::ofstream(script) << input;
        options += " --input " + script.string();
    }
    ShotRun run;
    run.picture = dir / "shot.png";
    run.result = RunPolice(
        "", options + " --screenshot " + run.picture.string() + " --data-dir " + data.string());
    return run;
}

// How often `needle` stands in `text`, without overlaps.
inline int Count(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// A picture the program saved; nothing when it is missing or no PNG.
inline std::optional<Platform::Image> ReadPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return Platform::ImageDecoder::Decode(bytes);
}

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) from the top-left corner.
inline Rgb PixelAt(const Platform::Image& picture, int x, int y) {
    const std::uint8_t* p =
        &picture
             .pixels[(static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) *
                     4];
    return {p[0], p[1], p[2]};
}

// The pixel at fractions of the picture's width and height from its top-left corner.
inline Rgb PixelAtFraction(const Platform::Image& picture, double x, double y) {
    return PixelAt(picture, static_cast<int>(x * picture.width),
                   static_cast<int>(y * picture.height));
}

// A box of the picture, from the top-left corner, end exclusive.
struct Box {
    int x0, y0, x1, y1;
};

// How many pixels of the box, sampled every other pixel, pass the test.
template <class Test>
int Count(const Platform::Image& picture, Box box, Test test) {
    int n = 0;
    for (int y = box.y0; y < box.y1; y += 2)
        for (int x = box.x0; x < box.x1; x += 2)
            if (test(PixelAt(picture, x, y))) ++n;
    return n;
}

// How many colours the picture holds (a blank frame holds one or two).
inline std::size_t DistinctColours(const Platform::Image& picture) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4)
        colours.insert(picture.pixels[i] << 16 | picture.pixels[i + 1] << 8 |
                       picture.pixels[i + 2]);
    return colours.size();
}

// Each channel within `tolerance` of the expected one; a failure tells both colours.
inline ::testing::AssertionResult NearColour(const Rgb& actual, const Rgb& expected,
                                             int tolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace AppTest
