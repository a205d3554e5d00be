#pragma once

// Registers the progress-reward manager and its analytics component with the
// component registry, and puts the manager behind the toolkit's
// progress-reward binding. Called from RegisterGameTypes.
void RegisterProgressRewardTypes();
