/*
 * Measures the time between updates, turns it into a rate, and shows the mean of the stored rates.
 */
#include "game/ui/FrameCounterWidget.h"

#include "core/Utils/TimeUtils.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <numeric>

namespace {

// A function-local static is built on first use, so a clock can be set at any point of start-up.
FrameCounterWidget::Clock& ClockSlot() {
    static FrameCounterWidget::Clock clock;
    return clock;
}

// "#.##": at most two decimals, no trailing zeros, no leading zero.
std::string Formatted(double value) {
    std::string text = fmt::format("{:.2f}", value);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // "60.00" is now "60." and becomes "60"; the point stopped the loop above, so "100.00" keeps
    // its whole zeros. Further down, "0.50" ends as ".5" and zero as an empty text.
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "0") return "";
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    return text;
}

}  // namespace

void FrameCounterWidget::SetClock(Clock clock) {
    ClockSlot() = std::move(clock);
}

std::int64_t FrameCounterWidget::Now() {
    const Clock& clock = ClockSlot();
    return clock ? clock() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

void FrameCounterWidget::OnCreate() {
    m_text = GetComponent<Engine::UI::Text>();
    m_lastTime = Now();
}

void FrameCounterWidget::OnUpdate() {
    const std::int64_t now = Now();
    const std::int64_t elapsed = now - m_lastTime;
    // Moved on before the check, so a clock that steps back costs one sample only.
    m_lastTime = now;
    if (elapsed <= 0) return;  // two frames in one millisecond: no rate to take
    m_fps.insert(m_fps.begin(), 1000.0f / static_cast<float>(elapsed));
    if (m_fps.size() > MAX_SAMPLES) m_fps.pop_back();
    // This averages rates, not times: frames of 10 ms and 30 ms give 100 and 33.33, shown as
    // 66.67.
    const double mean =
        std::accumulate(m_fps.begin(), m_fps.end(), 0.0) / static_cast<double>(m_fps.size());
    if (Engine::UI::Text* text = m_text.Get()) text->SetText("FPS: " + Formatted(mean));
}
