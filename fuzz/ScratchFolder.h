// A folder of the fuzz run's own for the files a target writes. It lies under TMPDIR (so a
// campaign can put it on a memory file system: the savers sync every file, and on a disk
// that alone bounds how many inputs a second a target tries), else /tmp.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace FuzzSupport {

inline std::filesystem::path ScratchFolder(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/police-" + name + "-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    return std::filesystem::path(made);
}

}  // namespace FuzzSupport
