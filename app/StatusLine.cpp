/*
 * Measures frames with two runtime systems, one ordered before the others and one after, that
 * share a single record. The first stamps the frame's start; the second adds the frame's cost and,
 * once the interval has passed, formats a line, hands it to the sink or standard output, and
 * clears the sums for the next one.
 */
#include "app/StatusLine.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <vector>

namespace App {

namespace {

struct Measure {
    StatusLine::Sink sink;
    double interval = 1.0;
    double frameStart = 0.0;
    double lastLine = 0.0;
    double total = 0.0;
    double worst = 0.0;
    std::vector<double> costs;  // this line's frames
    std::size_t lines = 0;

    void EndFrame() {
        const double now = Engine::Time::wallClock();
        const double cost = now - frameStart;
        total += cost;
        worst = std::max(worst, cost);
        costs.push_back(cost);
        // Checked only at a frame's end, so a slow frame stretches the interval. The cost was
        // stored just above, so the frame count below is at least 1 and the division is sound.
        if (now - lastLine < interval) return;
        const std::size_t frames = costs.size();
        // Puts just the middle value in place, which is cheaper than a full sort; the changed
        // order does not matter as the list is cleared below. For costs of 1, 2, 3 and 9 ms it
        // picks index 2, so the median is 3 ms while the mean is 3.75 ms.
        std::nth_element(costs.begin(), costs.begin() + frames / 2, costs.end());
        const double median = costs[frames / 2];
        std::string scenes;
        for (const Engine::Scene& s : Engine::SceneManager::GetLoadedScenes()) {
            if (!scenes.empty()) scenes += ", ";
            scenes += s.name();
        }
        const std::string line = fmt::format(
            "police: frame {}, scenes {}, frame cost {:.2f} ms (median {:.2f} ms, max {:.2f} ms)",
            Engine::Time::frameCount(), scenes.empty() ? "none" : scenes,
            total / static_cast<double>(frames) * 1000.0, median * 1000.0, worst * 1000.0);
        if (sink) {
            sink(line);
        } else {
            std::cout << line << std::endl;
        }
        ++lines;
        // Counts on from this frame, not from when the line was due, so a long stall is followed
        // by one line and not a burst.
        lastLine = now;
        total = worst = 0.0;
        costs.clear();
    }
};

// First of all systems at the frame's start.
class Begin final : public Engine::RuntimeSystem {
public:
    explicit Begin(Measure& m) : m_measure(m) {}
    void OnFrameStart() override { m_measure.frameStart = Engine::Time::wallClock(); }

private:
    Measure& m_measure;
};

// Last of all systems in the drawing phase.
class End final : public Engine::RuntimeSystem {
public:
    explicit End(Measure& m) : m_measure(m) {}
    void OnRender() override { m_measure.EndFrame(); }

private:
    Measure& m_measure;
};

}  // namespace

// The two systems keep references to the measure, so it is declared before them and the struct
// must not be copied or moved.
struct StatusLine::Systems {
    Measure measure;
    Begin begin{measure};
    End end{measure};
};

StatusLine::StatusLine(Sink sink, double intervalSeconds) : m_systems(std::make_unique<Systems>()) {
    m_systems->measure.sink = std::move(sink);
    m_systems->measure.interval = intervalSeconds;
    // Starts the first interval at construction instead of at clock zero.
    m_systems->measure.lastLine = Engine::Time::wallClock();
    Engine::Runtime::AddSystem(m_systems->begin, INT_MIN);
    Engine::Runtime::AddSystem(m_systems->end, INT_MAX);
}

StatusLine::~StatusLine() {
    // Both systems must leave the runtime before the members that hold them are destroyed.
    Engine::Runtime::RemoveSystem(m_systems->begin);
    Engine::Runtime::RemoveSystem(m_systems->end);
}

std::size_t StatusLine::linesWritten() const {
    return m_systems->measure.lines;
}

}  // namespace App
