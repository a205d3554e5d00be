#include "game/police/PoliceSceneTypes.h"

void RegisterPolicePanelTypes() {}
