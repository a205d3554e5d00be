#include "game/police/PoliceSceneTypes.h"

void RegisterPoliceTaserTypes() {}
