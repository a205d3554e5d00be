#pragma once

#include <cstdint>
#include <string>

namespace App {

// What an autoplay run did and what it cost, for its summary: the levels, the
// coins, the frames against the wall clock and the process's peak memory.
struct AutoplayReport {
    int levelsAsked = 0;
    int levelsCompleted = 0;
    std::int64_t coinsEarned = 0;
    std::int64_t bank = 0;
    std::int64_t frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    // Bytes; 0 when the system does not say.
    std::int64_t peakResidentBytes = 0;
    // "" when the run finished; else the level, the step and why.
    std::string failure;

    // Simulated seconds per wall second; 0 before any wall time passed.
    double SpeedRatio() const;
    // The summary lines, each ending in a newline.
    std::string Summary() const;

    // The process's resident high-water mark (VmHWM in /proc/self/status,
    // else getrusage's ru_maxrss), in bytes.
    static std::int64_t PeakResidentBytes();
    // The VmHWM figure of a /proc/<pid>/status text, in bytes; 0 when it has none.
    static std::int64_t ParsePeakResident(const std::string& statusText);
};

}  // namespace App
