#pragma once

#include "core/Zembra.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

// Shows one resource of the ResourcesManager and counts toward each new value
// step by step (every m_valueDelay seconds of game time, a part of the way
// each step, at least one unit), with optional haptic ticks. The text is the
// prefix, the shown value with digit grouping, then the suffix.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   hears its resource's changes (which animate the display) and
//              shows the current value at once;
//   OnEnable   (re)starts the counting routine;
//   OnDestroy  stops hearing the changes.
// Main thread only.
class ResourcesWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ResourcesWidget";
    static constexpr const char* VALUE_FORMAT = "{0:n0}";
    static void RegisterType();

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Animated: counting starts from the old target toward the new one.
    void SetValue(std::int64_t newValue, bool animate = true);
    // One counting step (the routine's).
    void Step();

    std::int64_t shownValue() const { return m_followValue; }
    std::int64_t targetValue() const { return m_value; }

private:
    Engine::Routine Count();
    void UpdateText();

    Engine::Ref<Engine::UI::Text> m_currentValue;
    std::string m_resource;
    std::string m_resourceSuffix;
    std::string m_resourcePrefix;
    std::int32_t m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    bool m_hapticsEnabled = false;
    float m_timeBetweenHaptics = 0.2f;
    Zembra::HapticType m_hapticType = ZBHaptics::HapticsManager::LIGHT;
    float m_hapticTimer = 0.0f;
    std::int64_t m_value = 0;
    std::int64_t m_followValue = 0;
};

}  // namespace ZBGameplay
