/*
 * Displays a resource balance that trails behind its target. Change events set the target m_value,
 * the routine started in OnEnable moves m_followValue toward it, and UpdateText draws
 * m_followValue.
 */
#include "gameplay/economy/ResourcesWidget.h"

#include "core/Utils/CompositeFormat.h"
#include "gameplay/economy/ResourcesManager.h"
#include "gameplay/widgets/CountingStep.h"
#include "platform/engine/Time.h"

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void ResourcesWidget::OnCreate() {
    ResourcesManager::ResourceValueChanged.Subscribe(
        SubscriberId::Key(this), [this](const std::string& resourceId, std::int64_t value) {
            // The event carries the changes of every resource, so the others are filtered out
            // here.
            if (resourceId == m_resource) SetValue(value, true);
        });
    const ResourcesManager* resources = ResourcesManager::Instance();
    // Asking IsRegistered first avoids the error GetResource logs for an unknown id. If the
    // resource is registered later, its event makes the display count up from 0.
    SetValue(
        resources && resources->IsRegistered(m_resource) ? resources->GetResource(m_resource) : 0,
        false);
}

void ResourcesWidget::OnEnable() {
    StartRoutine(Count());
}

void ResourcesWidget::OnDestroy() {
    ResourcesManager::ResourceValueChanged.Unsubscribe(SubscriberId::Key(this));
}

void ResourcesWidget::SetValue(std::int64_t newValue, bool animate) {
    if (!animate) {
        m_followValue = newValue;
    } else if (newValue != m_value) {
        // A new target in mid-count jumps the display to the old one: showing 40 on the way to
        // 100, a change to 150 shows 100 and counts on from there. An unchanged target leaves the
        // count undisturbed.
        m_followValue = m_value;
    }
    m_value = newValue;
    UpdateText();
}

Engine::Routine ResourcesWidget::Count() {
    for (;;) {
        auto wait = Engine::WaitForSeconds{m_valueDelay};
        co_await wait;
        Step();
    }
}

void ResourcesWidget::Step() {
    // Once the target is reached, steps cause no haptics and no redraw.
    if (m_followValue == m_value) return;
    // A speed of 0 (or below) takes single units.
    m_followValue = CountingStep::Toward(m_followValue, m_value, m_valueInterpSpeed);
    if (m_hapticsEnabled)
        CountingStep::PaceHaptics(m_hapticTimer, m_timeBetweenHaptics, m_hapticType);
    UpdateText();
}

void ResourcesWidget::UpdateText() {
    Engine::UI::Text* text = m_currentValue.Get();
    if (!text) return;
    const ZBCore::Utils::FormatArg args[] = {m_followValue};
    text->SetText(m_resourcePrefix +
                  ZBCore::Utils::FormatComposite(VALUE_FORMAT, args).value_or(std::string()) +
                  m_resourceSuffix);
}

}  // namespace ZBGameplay
