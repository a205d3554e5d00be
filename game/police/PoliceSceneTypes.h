#pragma once

// Registers the police scene's components with the component registry: the
// story (root, timelines, analytics, cop, suspect), the choice, dispatch and
// fail panels, and the taser.
void RegisterPoliceStoryTypes();
void RegisterPolicePanelTypes();
void RegisterPoliceTaserTypes();

inline void RegisterPoliceSceneTypes() {
    RegisterPoliceStoryTypes();
    RegisterPolicePanelTypes();
    RegisterPoliceTaserTypes();
}
