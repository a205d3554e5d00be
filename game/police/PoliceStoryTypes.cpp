/*
 * Registers the stage data type and the components that run the story, as the first group in
 * RegisterPoliceSceneTypes.
 */
#include "game/police/PoliceSceneTypes.h"

#include "game/police/KeldorAnalytics.h"
#include "game/police/LevelRoot.h"
#include "game/police/Stage.h"
#include "game/police/TimelinesController.h"

void RegisterPoliceStoryTypes() {
    Stage::RegisterType();
    LevelRoot::RegisterType();
    TimelinesController::RegisterType();
    KeldorAnalytics::RegisterType();
}
