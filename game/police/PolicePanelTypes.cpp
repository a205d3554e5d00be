/*
 * Runs RegisterType for the choice, dispatch and wasted panel classes; RegisterPoliceSceneTypes
 * calls it after the story types and before the taser types.
 */
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/DispatchPanel.h"
#include "game/police/PoliceSceneTypes.h"
#include "game/police/WastedPanelCountdown.h"
#include "game/police/WastedStoryPanel.h"

void RegisterPolicePanelTypes() {
    ChoicePanel::RegisterType();
    ChoiceButton::RegisterType();
    DispatchPanel::RegisterType();
    WastedStoryPanel::RegisterType();
    WastedPanelCountdown::RegisterType();
}
