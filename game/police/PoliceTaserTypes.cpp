/*
 * Registers the components used in taser mode, from camera and reticule to the target and its copy
 * holder, as the last group in RegisterPoliceSceneTypes. Cop and Suspect are registered here too.
 */
#include "game/police/Cop.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/PanelTaser.h"
#include "game/police/PickupDriver.h"
#include "game/police/PoliceSceneTypes.h"
#include "game/police/Suspect.h"
#include "game/police/TaserCameraController.h"
#include "game/police/TaserCop.h"
#include "game/police/TaserReticule.h"

void RegisterPoliceTaserTypes() {
    TaserCameraController::RegisterType();
    TaserCop::RegisterType();
    PanelTaser::RegisterType();
    TaserReticule::RegisterType();
    PickupDriver::RegisterType();
    ObjectStateCopy::RegisterType();
    Cop::RegisterType();
    Suspect::RegisterType();
}
