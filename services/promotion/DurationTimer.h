#pragma once

#include "platform/engine/Component.h"

namespace ZBXPromo::UI {

// The countdown of a promotion stage with a duration limit, on its holder object
// "DurationCounter". It counts unscaled frame time, so a paused game (no frames) does not
// run it down, and raises the display's duration-ended event once when it reaches 0.
class DurationTimer final : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "DurationCounter";
    static constexpr float DEFAULT_FULL_TIME = 10.0f;

    // Running, with the whole time left.
    void StartTimer();
    void SetTotalTime(int seconds) { m_fullTime = static_cast<float>(seconds); }
    void EnableTimer(bool enable) { m_startTime = enable; }

    float timeRemaining() const { return m_timeRemaining; }
    bool running() const { return m_startTime; }
    float fullTime() const { return m_fullTime; }

    void OnUpdate() override;

private:
    float m_timeRemaining = 0.0f;
    bool m_startTime = false;
    float m_fullTime = DEFAULT_FULL_TIME;
};

}  // namespace ZBXPromo::UI
