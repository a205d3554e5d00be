#pragma once

#include "game/flow/ChoiceButtonKind.h"
#include "game/police/Stage.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <vector>

struct Decision;
struct LevelData;

// The police scene's choice panel on the game screen: one group of two
// choice buttons (pass, fail) per decision of the level, built once per
// screen, the group of the stage the story waits at shown when the story
// reaches it, and the taser button in stages that offer it. A press becomes
// the hub's decision event (after an interstitial, or a rewarded video for
// the taser), which drives the police scene.
//
// The first press of a shown group locks the panel (both buttons and the
// taser button) until the story shows a group again, so a second press while
// an ad is pending can neither replace the first choice nor add another.
//
// Life cycle: OnCreate hides the taser button and subscribes to the scene
// loaded, timeline finished, decision and stage number events; OnDestroy
// unsubscribes. Main thread only.
class ChoicePanel final : public Engine::Component, public ChoiceButtonKind {
public:
    static constexpr const char* TYPE_NAME = "ChoicePanel";
    static constexpr const char* STAGE_GROUP_NAME = "Stage-{}-Buttons";  // one-based
    static void RegisterType();

    // Out of line: Decision is only declared here.
    ChoicePanel();
    ~ChoicePanel() override;

    void OnCreate() override;
    void OnDestroy() override;

    // One hidden group per decision of the level, under the buttons group.
    void Setup(const LevelData& lvlData);
    // Back to stage 0 with everything hidden; the story shows the group.
    void ShowFirstStage();
    // The taser button's press.
    void Button_TaserActivated();

    // Takes the panel's one press of the shown group: false when a press was
    // taken already (a choice is under way).
    bool TryTakeInput();
    // Gives the press back (a choice that did not go ahead).
    void ReleaseInput() { m_inputTaken = false; }
    bool inputTaken() const { return m_inputTaken; }

    void GameplayEvents_KeldorCopSceneLoadedEvent();
    void GameplayEvents_TimelineFinishedPlayingEvent();
    void GameplayEvents_DecisionInputEvent(Stage::StagePassStates state);
    void GameplayEvents_StageUpdatedEvent(Stage::StagePassStates) {}

    const std::vector<Engine::Ref<Engine::GameObject>>& stageButtons() const {
        return m_stageButtons;
    }
    std::int32_t currentStage() const { return m_currentStage; }
    Engine::GameObject* taserButton() const { return m_taserBtn.Get(); }

private:
    Engine::GameObject* StageGroup(std::int32_t stage) const;
    void BuildButtons(const Decision& decision, Engine::GameObject& group, std::size_t stage);

    Engine::Ref<Engine::GameObject> m_taserBtn;
    Engine::Ref<Engine::GameObject> m_buttonsGroup;
    Engine::Ref<Engine::GameObject> m_buttonLayoutBase;
    std::vector<Decision> m_decisions;
    std::vector<Engine::Ref<Engine::GameObject>> m_stageButtons;
    std::int32_t m_currentStage = 0;
    bool m_inputTaken = false;
};
