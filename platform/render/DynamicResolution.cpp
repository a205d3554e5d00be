#include "platform/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Scales in twentieths, so a window changes between a few sizes of picture only.
float Quantized(float scale) {
    return std::floor(scale * 20.0f + 1e-3f) / 20.0f;
}

}  // namespace

DynamicResolution::DynamicResolution(double budgetSeconds, bool enabled)
    : m_budget(budgetSeconds > 0.0 ? budgetSeconds : DEFAULT_BUDGET), m_enabled(enabled) {}

void DynamicResolution::SetEnabled(bool on) {
    m_enabled = on;
    if (!on) Change(1.0f);
}

void DynamicResolution::Change(float scale) {
    m_scale = std::clamp(scale, MIN_SCALE, 1.0f);
    m_costs.clear();
}

void DynamicResolution::FrameCost(double seconds) {
    if (!m_enabled || !(seconds >= 0.0)) return;
    m_costs.push_back(seconds);
    if (m_costs.size() < SAMPLE_FRAMES) return;
    // The middle one: a single slow frame (a scene loading) moves nothing.
    std::nth_element(m_costs.begin(), m_costs.begin() + SAMPLE_FRAMES / 2, m_costs.end());
    const double cost = m_costs[SAMPLE_FRAMES / 2];
    m_costs.clear();
    if (m_hold > 0) --m_hold;
    if (m_scaleBefore > 0.0f) {
        const float before = m_scaleBefore;
        m_scaleBefore = 0.0f;
        if (cost > m_costBefore * (1.0 - MIN_SAVING)) {
            Change(before);
            m_hold = HOLD_SAMPLES;
            return;
        }
    }
    if (cost > m_budget && m_scale > MIN_SCALE && m_hold == 0) {
        // The world's cost goes with its pixels, the square of the scale.
        const float wanted = m_scale * static_cast<float>(std::sqrt(m_budget / cost));
        m_scaleBefore = m_scale;
        m_costBefore = cost;
        Change(std::max(MIN_SCALE, Quantized(std::max(wanted, m_scale * MAX_STEP_DOWN))));
        return;
    }
    if (m_scale < 1.0f && cost <= m_budget) {
        const float up = std::min(1.0f, Quantized(m_scale + UP_STEP));
        const double expected = cost * (up * up) / (m_scale * m_scale);
        if (expected < m_budget * UP_MARGIN) Change(up);
    }
}

}  // namespace Engine
