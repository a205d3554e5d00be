#pragma once

#include "game/police/Stage.h"
#include "game/screens/TopBarPip.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

#include <vector>

// The police scene's top bar: this level's number and the next one's, and
// one pip per decision of the level, marked as its stage is passed. A failed
// stage hides the bar until the scene is continued.
//
// Life cycle: OnCreate subscribes to ContinueKLDEvent, StageNumberUpdatedEvent
// and LevelGeneratedEvent; OnFirstFrame writes the level numbers (one-based);
// OnDestroy unsubscribes. Main thread only.
class TopBarUI final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TopBarUI";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // One fresh pip per decision of the current level; the counter restarts.
    void GeneratePips();

    const std::vector<Engine::Ref<TopBarPip>>& pips() const { return m_pips; }
    int currentPipCounter() const { return m_currentPipCounter; }

    void GameplayEvents_ContinueKLDEvent();
    void GameplayEvents_StageNumberUpdatedEvent(Stage::StagePassStates state);
    void GameplayEvents_LevelGeneratedEvent() {}

private:
    Engine::Ref<Engine::UI::Text> m_currentLevelText;
    Engine::Ref<Engine::UI::Text> m_nextLevelText;
    Engine::Ref<Engine::GameObject> m_pipsModel;
    Engine::Ref<Engine::GameObject> m_pipsParent;
    std::vector<Engine::Ref<TopBarPip>> m_pips;
    int m_currentPipCounter = 0;
};
