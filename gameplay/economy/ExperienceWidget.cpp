/*
 * Mirrors the manager's level and fill in two texts and a progress image. The bar runs on two
 * values: m_value is the target that events set, m_followValue is what the image shows, and the
 * routine calls Step to bring the second to the first. The handlers capture this object and are
 * keyed by it, so OnDestroy must remove them under the same key.
 */
#include "gameplay/economy/ExperienceWidget.h"

#include "gameplay/economy/ExperienceManager.h"
#include "platform/engine/Mathf.h"

#include <algorithm>

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void ExperienceWidget::OnCreate() {
    ExperienceManager::XPChanged.Subscribe(SubscriberId::Key(this),
                                           [this](float fill) { SetValue(fill, true); });
    ExperienceManager::LevelUp.Subscribe(SubscriberId::Key(this),
                                         [this](std::int32_t, std::int32_t) { Initialise(); });
    Initialise();
}

void ExperienceWidget::OnEnable() {
    StartRoutine(Animate());
}

void ExperienceWidget::OnDestroy() {
    ExperienceManager::XPChanged.Unsubscribe(SubscriberId::Key(this));
    ExperienceManager::LevelUp.Unsubscribe(SubscriberId::Key(this));
}

std::string ExperienceWidget::LevelText(std::int64_t shownLevel) const {
    return m_prefix + " " + std::to_string(shownLevel) + " " + m_suffix;
}

void ExperienceWidget::Initialise() {
    const ExperienceManager* manager = ExperienceManager::Instance();
    if (!manager) return;
    // Widened to 64 bits so that adding 1 or 2 for the texts cannot overflow.
    const std::int64_t level = manager->Level();
    if (Engine::UI::Text* text = m_levelText.Get()) text->SetText(LevelText(level + 1));
    if (Engine::UI::Text* text = m_nextLevelText.Get()) text->SetText(LevelText(level + 2));
    SetValue(manager->CurrentXPNormalized(), false);
}

void ExperienceWidget::SetValue(float newValue, bool animate) {
    // A new animated target starts from the old one: if the bar shows 0.3 on its way to 0.5 and
    // 0.8 arrives, it jumps to 0.5 and eases on. An unchanged target leaves the shown value alone,
    // so a repeated fill does not disturb the bar.
    if (!animate || !Engine::Mathf::Approximately(newValue, m_value))
        m_followValue = animate ? m_value : newValue;
    m_value = newValue;
    ShowFill();
}

Engine::Routine ExperienceWidget::Animate() {
    for (;;) {
        auto wait = Engine::WaitForSeconds{m_valueDelay};
        co_await wait;
        Step();
    }
}

void ExperienceWidget::Step() {
    if (Engine::Mathf::Approximately(m_followValue, m_value) ||
        m_value - m_followValue < m_stepValue) {
        m_followValue = m_value;
    } else {
        // A speed of 0 or below moves by the least step.
        const float part = m_valueInterpSpeed > 0
                               ? (m_value - m_followValue) / static_cast<float>(m_valueInterpSpeed)
                               : 0.0f;
        // With speed 4 and least step 0.02, a bar going from 0 to 1 shows 0.25, then 0.4375. Once
        // less than 0.08 remains, a quarter of it is under 0.02 and the least step takes over, so
        // the bar arrives instead of only creeping closer.
        m_followValue += std::max(part, m_stepValue);
    }
    ShowFill();
}

void ExperienceWidget::ShowFill() {
    if (Engine::UI::Image* image = m_progressImage.Get()) image->SetFillAmount(m_followValue);
}

}  // namespace ZBGameplay
