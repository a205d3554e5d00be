#pragma once

// Registers the chase's cameras and scene components (triggers, siren
// lights, track line, building hiding) with the component registry.
void RegisterChaseSceneTypes();
