#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace App {

// One line a second on standard output while `police` runs headless in real
// time, so that a run with no window never looks hung: the frame count, the
// loaded scenes and what the frames of that second cost (mean and worst,
// measured from the frame's start to its drawing phase).
//
//   police: frame 1200, scenes Boot, frame cost 0.41 ms (max 2.10 ms)
//
// Active from construction to destruction. Main thread.
class StatusLine {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Lines go to standard output unless a sink is given (tests).
    explicit StatusLine(Sink sink = {}, double intervalSeconds = 1.0);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    std::size_t linesWritten() const;

private:
    struct Systems;
    std::unique_ptr<Systems> m_systems;
};

}  // namespace App
