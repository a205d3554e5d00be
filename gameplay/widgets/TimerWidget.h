#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZBGameplay {

// A count-up or countdown timer on game time, shown as minutes and seconds
// or as whole seconds, with actions set up in its file that fire at given
// whole seconds: at most one a frame, the largest time first, each once,
// when the shown second changes to one at or below its time.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   orders the actions, largest time first;
//   OnUpdate   one step while running.
// Main thread only.
class TimerWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.TimerWidget";
    static void RegisterType();

    enum Format : int { MINUTES_SECONDS = 0, SECONDS = 1, SECONDS_PLUS_1 = 2 };

    struct TimeAction {
        static constexpr const char* TYPE_NAME = "ZBGameplay.TimerWidget.TimeAction";
        std::int32_t time = 0;
        Engine::PersistentCallList action;
    };

    void OnCreate() override;
    void OnUpdate() override;

    void StartTimer();
    void StartCountDown(float seconds, std::function<void()> callback = {});
    void PauseTimer() { m_running = false; }
    void ResumeTimer() { m_running = true; }
    // A count-up back at 0, a countdown back at its start value; running or not as it was.
    void Reset();
    void AddTime(float seconds) { m_timer += seconds; }
    bool IsRunning() const { return m_running; }
    float GetTime() const { return m_timer; }
    void SetDisplay(Engine::UI::Text* text) { m_display = text; }
    // The second at which the last action fired.
    static std::int32_t ActionTime() { return s_actionTime; }

    // One step of `delta` seconds (OnUpdate's, with the frame's).
    void Step(float delta);

    static void ResetStatics() { s_actionTime = 0; }

private:
    void Show(std::int64_t seconds) const;

    Engine::Ref<Engine::UI::Text> m_display;
    Format m_displayFormat = MINUTES_SECONDS;
    std::vector<TimeAction> m_timeActions;
    float m_timer = 0.0f;
    bool m_running = false;
    bool m_countDown = false;
    float m_time = 0.0f;
    std::int64_t m_lastSecond = -1;
    std::function<void()> m_countDownFinishedCallback;
    static inline std::int32_t s_actionTime = 0;
};

}  // namespace ZBGameplay

template <>
struct Engine::FieldCodec<ZBGameplay::TimerWidget::TimeAction>
    : Engine::DataFieldCodec<ZBGameplay::TimerWidget::TimeAction> {};
