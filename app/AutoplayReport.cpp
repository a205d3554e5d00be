/*
 * Formats a run's figures as text and measures peak memory on Linux, trying the kernel's status
 * text first and getrusage when that yields nothing.
 */
#include "app/AutoplayReport.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace App {

double AutoplayReport::SpeedRatio() const {
    return wallSeconds > 0 ? simulatedSeconds / wallSeconds : 0.0;
}

std::string AutoplayReport::Summary() const {
    std::string out;
    out += fmt::format("autoplay: {} of {} levels completed{}\n", levelsCompleted, levelsAsked,
                       failure.empty() ? "" : " (failed)");
    out += fmt::format("autoplay: coins earned {}, bank {}\n", coinsEarned, bank);
    out +=
        fmt::format("autoplay: {} frames, simulated {:.1f} s, wall {:.2f} s, {:.1f}x real time\n",
                    frames, simulatedSeconds, wallSeconds, SpeedRatio());
    out += fmt::format("autoplay: peak resident memory {:.1f} MB\n",
                       static_cast<double>(peakResidentBytes) / (1024.0 * 1024.0));
    return out;
}

std::int64_t AutoplayReport::ParsePeakResident(const std::string& statusText) {
    std::istringstream in(statusText);
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the line's start, so this is a
        // prefix test.
        if (line.rfind("VmHWM:", 0) != 0) continue;
        // "VmHWM:     81234 kB"
        const long long kib = std::strtoll(line.c_str() + 6, nullptr, 10);
        // strtoll skips the padding and stops at the unit, so 81234 kB gives 81234 * 1024 =
        // 83183616 bytes. A zero or unreadable figure gives 0, which sends PeakResidentBytes() on
        // to getrusage.
        return kib > 0 ? static_cast<std::int64_t>(kib) * 1024 : 0;
    }
    return 0;
}

std::int64_t AutoplayReport::PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    if (status) {
        std::stringstream text;
        text << status.rdbuf();
        if (const std::int64_t bytes = ParsePeakResident(text.str()); bytes > 0) return bytes;
    }
    // Linux gives ru_maxrss in kilobytes, hence the factor 1024.
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    return 0;
}

}  // namespace App
