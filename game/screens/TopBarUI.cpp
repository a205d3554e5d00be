/*
 * Shows the current and next level numbers and a row of pips, one for each decision of the level.
 * GeneratePips rebuilds the row and resets the counter, and each passed stage then marks the next
 * pip in order. A failed stage hides the whole bar until the continue event brings it back.
 */
#include "game/screens/TopBarUI.h"

#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

#include <string>

void TopBarUI::RegisterType() {
    Engine::ComponentRegistry::Register<TopBarUI>(TYPE_NAME)
        .Field("m_currentLevelText", &TopBarUI::m_currentLevelText)
        .Field("m_nextLevelText", &TopBarUI::m_nextLevelText)
        .Field("m_pipsModel", &TopBarUI::m_pipsModel)
        .Field("m_pipsParent", &TopBarUI::m_pipsParent);
}

void TopBarUI::OnCreate() {
    // Subscriptions last until OnDestroy and not just while the bar is visible, because a bar
    // hidden by a failure must still hear the event that shows it again.
    GameplayEvents::ContinueKLDEvent.Subscribe(this, &TopBarUI::GameplayEvents_ContinueKLDEvent);
    GameplayEvents::StageNumberUpdatedEvent.Subscribe(
        this, &TopBarUI::GameplayEvents_StageNumberUpdatedEvent);
    GameplayEvents::LevelGeneratedEvent.Subscribe(this,
                                                  &TopBarUI::GameplayEvents_LevelGeneratedEvent);
}

void TopBarUI::OnDestroy() {
    GameplayEvents::ContinueKLDEvent.Unsubscribe(this, &TopBarUI::GameplayEvents_ContinueKLDEvent);
    GameplayEvents::StageNumberUpdatedEvent.Unsubscribe(
        this, &TopBarUI::GameplayEvents_StageNumberUpdatedEvent);
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(this,
                                                    &TopBarUI::GameplayEvents_LevelGeneratedEvent);
}

void TopBarUI::OnFirstFrame() {
    const int level = ZBGameplay::GameProgressManager::CurrentLevel();
    // The level counts from zero, so level 0 reads "1" and "2".
    if (auto* current = m_currentLevelText.Get()) current->SetText(std::to_string(level + 1));
    if (auto* next = m_nextLevelText.Get()) next->SetText(std::to_string(level + 2));
}

void TopBarUI::GeneratePips() {
    if (Engine::GameObject* parent = m_pipsParent.Get()) {
        Engine::Transform& t = parent->transform();
        // Goes from the last child to the first, so a removal cannot shift the children still to
        // be visited.
        for (int i = t.childCount() - 1; i >= 0; --i)
            Engine::GameObject::Destroy(&t.GetChild(i)->gameObject());
    }
    // The list and the counter are reset together, so that the next passed stage marks the first
    // of the new pips.
    m_pips.clear();
    m_currentPipCounter = 0;
    const LevelManager* levels = LevelManager::Exist() ? LevelManager::Instance() : nullptr;
    const LevelData* data = levels ? levels->currentLevelData() : nullptr;
    Engine::GameObject* model = m_pipsModel.Get();
    Engine::GameObject* parent = m_pipsParent.Get();
    if (!data || !model || !parent) {
        // Missing level data is passed over quietly; only a gap in the template is worth a
        // warning.
        if (!model || !parent)
            Platform::Log::Warning("ui", "TopBarUI '{}': no pip model or parent; no pips",
                                   gameObject().name());
        return;
    }
    for (std::size_t i = 0; i < data->decisionsList.size(); ++i) {
        Engine::GameObject* copy = Engine::GameObject::Instantiate(*model, parent);
        if (!copy) continue;
        // The model may be kept inactive in the template, so its copy is switched on explicitly.
        copy->SetActive(true);
        if (auto* pip = copy->GetComponent<TopBarPip>()) {
            pip->ResetState();
            m_pips.emplace_back(pip);
        }
    }
}

// The pips and the counter are untouched by hiding, so progress carries on where it stood.
void TopBarUI::GameplayEvents_ContinueKLDEvent() {
    gameObject().SetActive(true);
}

void TopBarUI::GameplayEvents_StageNumberUpdatedEvent(Stage::StagePassStates state) {
    if (state == Stage::FAIL) {
        gameObject().SetActive(false);
        return;
    }
    if (state != Stage::NEXT_STAGE) return;
    // With three pips, the first three passes mark pips 0, 1 and 2; a further pass only raises the
    // counter and never reads beyond the list.
    if (m_currentPipCounter < static_cast<int>(m_pips.size())) {
        if (TopBarPip* pip = m_pips[static_cast<std::size_t>(m_currentPipCounter)].Get())
            pip->SetCompleted();
    }
    ++m_currentPipCounter;
}
