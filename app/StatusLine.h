#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace App {

// One line a second while `police` runs in real time: the frame count, the
// loaded scenes and what the frames of that second cost (mean, middle and
// worst, measured from the frame's start to the end of its drawing phase,
// which in a window includes showing the picture). Headless it goes to
// standard output, so that a run with no window never looks hung; a window
// run logs it and may show it over the game.
//
//   police: frame 1200, scenes Boot, frame cost 0.41 ms (median 0.39 ms, max 2.10 ms)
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
