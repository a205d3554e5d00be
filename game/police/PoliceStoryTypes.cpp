#include "game/police/PoliceSceneTypes.h"

void RegisterPoliceStoryTypes() {}
