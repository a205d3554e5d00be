#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class GameObject;
namespace UI {
class Button;
class Image;
class Text;
}  // namespace UI
}  // namespace Engine

namespace ZBXPromo::UI {

// The countdown in front of a promotion stage's skip or close button: while it runs it shows
// the whole seconds left and a fill that empties, then hides the count and shows the button.
// The button object starts hidden in the template, so it cannot be pressed before the end.
// It counts unscaled frame time, so a paused game does not run it down.
class BaseTimerCount : public Engine::Component {
public:
    static constexpr float DEFAULT_FULL_TIME = 10.0f;

    // Running, with the whole time left.
    void StartTimer();
    void SetTotalTime(float seconds) { m_fullTime = seconds; }
    void EnableTimer(bool enable) { m_startTime = enable; }
    // Whole seconds shown for `t` left (the second under way counts, so 0.3 s shows 1), and
    // the fill t / full time. Long timers are shown whole: 75 s left shows 75.
    void DisplayTime(float t);

    bool running() const { return m_startTime; }
    float timeRemaining() const { return m_timeRemaining; }
    float fullTime() const { return m_fullTime; }

    void OnFirstFrame() override;
    void OnUpdate() override;

protected:
    // The button's press, once the countdown is over.
    virtual void OnClickExit() = 0;

    // Fields shared by both controllers' registrations.
    Engine::Ref<Engine::GameObject> m_timerSprite;
    Engine::Ref<Engine::GameObject> m_timerText;
    Engine::Ref<Engine::GameObject> m_button;

private:
    void FindParts();

    Engine::Ref<Engine::UI::Text> m_textComponent;
    Engine::Ref<Engine::UI::Image> m_imageComponent;
    Engine::Ref<Engine::UI::Button> m_buttonComponent;
    bool m_startTime = false;
    float m_fullTime = DEFAULT_FULL_TIME;
    float m_timeRemaining = 0.0f;
    bool m_partsFound = false;
};

}  // namespace ZBXPromo::UI
