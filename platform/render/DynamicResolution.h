#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

// The scale a window draws its world at (FrameDrawer::Options::worldScale),
// chosen from what its frames cost: when the middle cost of the last
// SAMPLE_FRAMES frames is over the budget, the world is drawn smaller, by as
// much as its share of pixels should save (at most a step of MAX_STEP_DOWN,
// never below MIN_SCALE); when a step back up is expected to stay within
// UP_MARGIN of the budget, it goes up by UP_STEP, back to full size. A step
// down that did not make frames at least MIN_SAVING cheaper is taken back
// (stretching the smaller world over the window costs a pass of its own),
// and no step down is tried for HOLD_SAMPLES samples after. Costs of frames
// drawn before a change do not count after it. The UI is never scaled. Off,
// the scale stays 1.
class DynamicResolution {
public:
    static constexpr float MIN_SCALE = 0.5f;
    static constexpr std::size_t SAMPLE_FRAMES = 8;
    static constexpr float MAX_STEP_DOWN = 0.7f;
    static constexpr float UP_STEP = 0.1f;
    static constexpr double UP_MARGIN = 0.8;
    static constexpr double MIN_SAVING = 0.1;
    static constexpr int HOLD_SAMPLES = 30;
    // 30 frames a second.
    static constexpr double DEFAULT_BUDGET = 1.0 / 30.0;

    explicit DynamicResolution(double budgetSeconds = DEFAULT_BUDGET, bool enabled = true);

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    double budget() const { return m_budget; }

    // A frame drawn at scale() cost this many seconds, from its start to its showing.
    void FrameCost(double seconds);
    float scale() const { return m_scale; }

private:
    void Change(float scale);

    double m_budget;
    bool m_enabled;
    float m_scale = 1.0f;
    std::vector<double> m_costs;
    // The last step down: the scale and middle cost before it, until the next sample judges it.
    float m_scaleBefore = 0.0f;
    double m_costBefore = 0.0;
    int m_hold = 0;  // samples left before another step down may be tried
};

}  // namespace Engine
