#pragma once

// Running the `police` program from a test and reading what it printed.

#include <sys/wait.h>

#include <cstdio>
#include <string>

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

// How often `needle` stands in `text`, without overlaps.
inline int Count(const std::string& text, const std::string& needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

}  // namespace AppTest
