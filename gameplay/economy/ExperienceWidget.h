#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

// Shows the experience level (1-based, and the next one) and a bar that eases
// toward each new fill: every m_valueDelay seconds of game time a part of the
// way, at least m_stepValue, snapping once less than a step remains (or the
// fill went down).
//
// Life cycle, as Engine::Component, and:
//   OnCreate   hears the fill (animated) and level gains (texts anew, fill
//              set at once); shows the current level and fill;
//   OnEnable   (re)starts the bar routine;
//   OnDestroy  stops hearing them.
// Main thread only.
class ExperienceWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ExperienceWidget";
    static void RegisterType();

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SetValue(float newValue, bool animate = true);
    // One step of the bar (the routine's).
    void Step();
    // Texts and fill from the manager, without animation.
    void Initialise();

    float shownFill() const { return m_followValue; }
    float targetFill() const { return m_value; }

private:
    Engine::Routine Animate();
    void ShowFill();
    std::string LevelText(std::int64_t shownLevel) const;

    Engine::Ref<Engine::UI::Text> m_levelText;
    Engine::Ref<Engine::UI::Text> m_nextLevelText;
    Engine::Ref<Engine::UI::Image> m_progressImage;
    std::string m_suffix;
    std::string m_prefix;
    std::int32_t m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    float m_stepValue = 0.02f;
    float m_value = 0.0f;
    float m_followValue = 0.0f;
};

}  // namespace ZBGameplay
