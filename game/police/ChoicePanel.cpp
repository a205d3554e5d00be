/*
 * Builds the choice buttons for a level and shows them when the story waits for the player. Setup
 * copies the level's decisions and makes one hidden group per decision, so a stage number indexes
 * both lists. When a timeline finishes, the panel reads the current stage from LevelRoot, shows
 * that stage's group and the taser button if offered, and unlocks input. The press that takes the
 * lock leads to a decision event, which hides them again. Setup has to run before the first
 * timeline ends, or there is no group to show.
 */
#include "game/police/ChoicePanel.h"

#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/AssetsConfig.h"
#include "game/flow/Decision.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelData.h"
#include "game/police/ChoiceButton.h"
#include "game/police/LevelRoot.h"
#include "game/tools/DebugSettingsManager.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

#include <fmt/format.h>

namespace {

// Accepts null, so callers can pass an unset reference or an out-of-range stage group without
// checking first.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// Defined where Decision is a complete type, which the compiler needs to create or destroy the
// vector of decisions.
ChoicePanel::ChoicePanel() = default;
ChoicePanel::~ChoicePanel() = default;

void ChoicePanel::RegisterType() {
    Engine::ComponentRegistry::Register<ChoicePanel>(TYPE_NAME)
        .Field("m_taserBtn", &ChoicePanel::m_taserBtn)
        .Field("m_buttonsGroup", &ChoicePanel::m_buttonsGroup)
        .Field("m_buttonLayoutBase", &ChoicePanel::m_buttonLayoutBase)
        .Method("Button_TaserActivated", &ChoicePanel::Button_TaserActivated);
}

// The four subscriptions must match those removed in OnDestroy, since each one holds this object's
// address.
void ChoicePanel::OnCreate() {
    SetShown(m_taserBtn.Get(), false);
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
        this, &ChoicePanel::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameplayEvents::TimelineFinishedPlayingEvent.Subscribe(
        this, &ChoicePanel::GameplayEvents_TimelineFinishedPlayingEvent);
    GameplayEvents::DecisionInputEvent.Subscribe(this,
                                                 &ChoicePanel::GameplayEvents_DecisionInputEvent);
    GameplayEvents::StageNumberUpdatedEvent.Subscribe(
        this, &ChoicePanel::GameplayEvents_StageUpdatedEvent);
}

void ChoicePanel::OnDestroy() {
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(
        this, &ChoicePanel::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameplayEvents::TimelineFinishedPlayingEvent.Unsubscribe(
        this, &ChoicePanel::GameplayEvents_TimelineFinishedPlayingEvent);
    GameplayEvents::DecisionInputEvent.Unsubscribe(this,
                                                   &ChoicePanel::GameplayEvents_DecisionInputEvent);
    GameplayEvents::StageNumberUpdatedEvent.Unsubscribe(
        this, &ChoicePanel::GameplayEvents_StageUpdatedEvent);
}

void ChoicePanel::Setup(const LevelData& lvlData) {
    // Keeps its own copy, because the taser flag of each decision is read again every time a
    // timeline finishes, long after this call returns.
    m_decisions = lvlData.decisionsList;
    Engine::GameObject* base = m_buttonLayoutBase.Get();
    Engine::GameObject* parent = m_buttonsGroup.Get();
    if (!base || !parent) {
        Platform::Log::Warning("police",
                               "ChoicePanel '{}': no stage layout or buttons group; no choices",
                               gameObject().name());
        // No groups exist after this return, so every stage counts as out of range and a finished
        // timeline shows neither buttons nor taser.
        return;
    }
    for (std::size_t i = 0; i < m_decisions.size(); ++i) {
        Engine::GameObject* group = Engine::GameObject::Instantiate(*base, parent);
        if (!group) continue;
        // The name counts from one while the index counts from zero: i = 0 gives
        // "Stage-1-Buttons".
        group->SetName(fmt::format(STAGE_GROUP_NAME, i + 1));
        // The group is stored before its buttons are built, so a stage whose buttons can't be made
        // still takes its place in the list.
        m_stageButtons.emplace_back(group);
        BuildButtons(m_decisions[i], *group, i);
        // Hidden only after the buttons are in place; GameplayEvents_TimelineFinishedPlayingEvent
        // shows it when its stage comes up.
        group->SetActive(false);
    }
}

void ChoicePanel::BuildButtons(const Decision& decision, Engine::GameObject& group,
                               std::size_t stage) {
    // Both a missing config and a button type without a template end up as the same warning below,
    // with the group left empty.
    const AssetsConfig* assets = AssetsConfig::Instance();
    const Engine::TemplateRef* model =
        assets ? assets->GetChoiceButtonModel(decision.buttonType) : nullptr;
    if (!model || model->empty()) {
        // The group stays, empty: the stage still counts and the story still runs.
        Platform::Log::Warning("police",
                               "ChoicePanel: no button template for type {} (stage {}); no buttons",
                               static_cast<int>(decision.buttonType), stage + 1);
        return;
    }
    // Pairs a text key with the decision its button raises. The key is a reference into the
    // decision, so a Choice must not outlive this call.
    struct Choice {
        const std::string& key;
        Stage::StagePassStates state;
    };
    const Choice pass{decision.passBtnTextLocalisedKey, Stage::NEXT_STAGE};
    const Choice fail{decision.failBtnTxtLocalisedKey, Stage::FAIL};
    // The layout shows the buttons in child order.
    const bool reverse = decision.reverseBtnOrder;
    // With reverseBtnOrder set, the fail button is created first and so comes first in the layout.
    // Text and state travel together, so the order changes only the position and not what a press
    // does.
    const Choice order[] = {reverse ? fail : pass, reverse ? pass : fail};
    for (const Choice& choice : order) {
        Engine::GameObject* copy = model->Instantiate(&group);
        if (!copy) continue;
        // Gives the copy a scale of one relative to its group, whatever scale it had after being
        // instantiated.
        copy->transform().SetLocalScale(Engine::Vector3::one());
        if (auto* button = copy->GetComponent<ChoiceButton>()) {
            button->SetupButton(Zembra::GetLocalisedText(choice.key), choice.state);
        } else {
            Platform::Log::Warning(
                "police", "ChoicePanel: button template '{}' has no ChoiceButton", model->path);
        }
    }
}

// Leaves the input lock as it is; only a finished timeline or ReleaseInput opens it.
void ChoicePanel::ShowFirstStage() {
    m_currentStage = 0;
    SetShown(StageGroup(0), false);
    SetShown(m_taserBtn.Get(), false);
}

Engine::GameObject* ChoicePanel::StageGroup(std::int32_t stage) const {
    // The index can equal the group count once the last stage is passed, so the range is checked
    // here and callers get null instead of reading past the end.
    if (stage < 0 || stage >= static_cast<std::int32_t>(m_stageButtons.size())) return nullptr;
    return m_stageButtons[static_cast<std::size_t>(stage)].Get();
}

// Test and set in one step: the first caller gets true and all later ones false, until the lock is
// opened again.
bool ChoicePanel::TryTakeInput() {
    if (m_inputTaken) return false;
    m_inputTaken = true;
    return true;
}

void ChoicePanel::GameplayEvents_KeldorCopSceneLoadedEvent() {
    ShowFirstStage();
}

void ChoicePanel::GameplayEvents_TimelineFinishedPlayingEvent() {
    const LevelRoot* root = LevelRoot::Instance();
    if (!root) return;  // no police scene: no stage waits
    // Stored before the range check, so it may end up past the last group. With three groups,
    // passing the third makes it 3; nothing is shown, and a later decision finds no group to hide.
    m_currentStage = root->currentStage();
    if (m_currentStage < 0 || m_currentStage >= static_cast<std::int32_t>(m_stageButtons.size()))
        return;  // the last stage was passed
    const auto stage = static_cast<std::size_t>(m_currentStage);
    // Passing false matters as well: it hides the taser button when this stage doesn't offer it.
    SetShown(m_taserBtn.Get(), stage < m_decisions.size() && m_decisions[stage].taserEnabled);
    SetShown(StageGroup(m_currentStage), true);
    // Unlocked last, once the buttons of the new stage are up.
    m_inputTaken = false;
}

void ChoicePanel::GameplayEvents_DecisionInputEvent(Stage::StagePassStates) {
    SetShown(m_taserBtn.Get(), false);
    // Uses the panel's own stage number, not LevelRoot's. LevelRoot moves on to the next stage
    // during this same event, so reading its number here would make the result depend on which
    // subscriber runs first.
    SetShown(StageGroup(m_currentStage), false);
}

void ChoicePanel::Button_TaserActivated() {
    if (!TryTakeInput()) return;
    if (!DebugSettingsManager::AdsEnabled()) {
        GameplayEvents::SendDecisionInputEvent(Stage::TASER);
        return;
    }
    // An unfinished video leaves the stage's buttons up and pressable again.
    const Engine::Ref<ChoicePanel> self(this);
    // The first callback raises the decision and leaves the lock taken until the next timeline
    // ends. The second gives the press back, and checks its reference because the panel may be
    // gone by the time the video closes.
    Zembra::ShowRewardAd(
        AdLocations::Reward::TASER, [] { GameplayEvents::SendDecisionInputEvent(Stage::TASER); },
        [self] {
            if (ChoicePanel* panel = self.Get()) panel->ReleaseInput();
        });
}
