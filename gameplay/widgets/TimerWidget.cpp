/*
 * Runs one clock, m_timer, up or down according to m_countDown. Each Step moves it, draws its
 * whole second and then looks at the front of the sorted action list. The public calls change the
 * clock's state but draw nothing; the display follows at the next running Step.
 */
#include "gameplay/widgets/TimerWidget.h"

#include "platform/engine/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ZBGameplay {

void TimerWidget::OnCreate() {
    // The stable sort keeps actions with equal times in their set-up order.
    std::stable_sort(m_timeActions.begin(), m_timeActions.end(),
                     [](const TimeAction& a, const TimeAction& b) { return a.time > b.time; });
}

void TimerWidget::OnUpdate() {
    Step(Engine::Time::deltaTime());
}

void TimerWidget::StartTimer() {
    m_timer = 0.0f;
    m_running = true;
    m_countDown = false;
}

void TimerWidget::StartCountDown(float seconds, std::function<void()> callback) {
    // Kept apart from m_timer so that Reset can go back to the full length.
    m_time = seconds;
    m_timer = seconds;
    m_running = true;
    m_countDown = true;
    m_countDownFinishedCallback = std::move(callback);
}

void TimerWidget::Reset() {
    m_timer = m_countDown ? m_time : 0.0f;
}

void TimerWidget::Step(float delta) {
    if (!m_running) return;
    if (m_countDown) {
        m_timer -= delta;
        if (m_timer <= 0.0f) {
            m_timer = 0.0f;
            // Cleared before the callback, so a callback that calls StartTimer leaves the timer
            // running. The code below then shows the restarted time.
            m_running = false;
            if (m_countDownFinishedCallback) m_countDownFinishedCallback();
        }
    } else {
        m_timer += delta;
    }

    const auto s = static_cast<std::int64_t>(std::floor(m_timer));
    Show(s);

    if (!m_timeActions.empty() && s != m_lastSecond) {
        // In a countdown with actions at 5 and 3, second 5 fires the first, second 4 nothing and
        // second 3 the other.
        if (m_timeActions.front().time >= s) {
            s_actionTime = static_cast<std::int32_t>(s);
            // Taken out first: the action may start the timer over.
            const TimeAction action = std::move(m_timeActions.front());
            // A fired action leaves the list for good; starting the timer again does not bring it
            // back.
            m_timeActions.erase(m_timeActions.begin());
            action.action.Invoke();
        }
        m_lastSecond = s;
    }
}

void TimerWidget::Show(std::int64_t s) const {
    Engine::UI::Text* text = m_display.Get();
    if (!text) return;
    switch (m_displayFormat) {
        case SECONDS:
            text->SetText(std::to_string(s));
            break;
        // A countdown with 2.4 seconds left shows 3, and at zero it shows 1.
        case SECONDS_PLUS_1:
            text->SetText(std::to_string(s + 1));
            break;
        case MINUTES_SECONDS:
        default: {
            // 125.7 seconds give 2 minutes and 125 % 60 = 5, shown as "02:05".
            const auto minutes = static_cast<std::int64_t>(std::floor(m_timer / 60.0f));
            text->SetText(fmt::format("{:02}:{:02}", minutes, s % 60));
            break;
        }
    }
}

}  // namespace ZBGameplay
