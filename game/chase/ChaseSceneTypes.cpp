/*
 * Registers the camera parameter record field by field and gathers the registration calls of the
 * chase's scene types in one function, so that a single call makes them known to the component
 * registry.
 */
#include "game/chase/ChaseSceneTypes.h"

#include "game/chase/AICarSpawner.h"
#include "game/chase/BuildingHider.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CameraParams.h"
#include "game/chase/CarAI.h"
#include "game/chase/DrivingMinigameCamera.h"
#include "game/chase/EnvironmentBuilding.h"
#include "game/chase/EnvironmentData.h"
#include "game/chase/HelicopterMovement.h"
#include "game/chase/PlayerCrashCamera.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/SirensController.h"
#include "game/chase/SlowSection.h"
#include "game/chase/TrackVisuals.h"
#include "game/chase/TrainLightsController.h"
#include "game/chase/TrainSpawner.h"
#include "platform/engine/ComponentRegistry.h"

// Registered as data because it is a plain record: DrivingMinigameCamera holds a list of them in a
// field of its own. The registered names are separate strings, so renaming a member does not
// change the name used for it here.
void CameraParams::RegisterType() {
    Engine::ComponentRegistry::RegisterData<CameraParams>(TYPE_NAME)
        .Field("m_lookAtOffset", &CameraParams::m_lookAtOffset)
        .Field("m_lookAtHeight", &CameraParams::m_lookAtHeight)
        .Field("m_lookAheadOffset", &CameraParams::m_lookAheadOffset)
        .Field("m_cameraHeight", &CameraParams::m_cameraHeight)
        .Field("m_fullDistanceFromTarget", &CameraParams::m_fullDistanceFromTarget)
        .Field("m_angleRange", &CameraParams::m_angleRange)
        .Field("m_limitDamp", &CameraParams::m_limitDamp)
        .Field("m_elevationLimitDamp", &CameraParams::m_elevationLimitDamp)
        .Field("m_defaultElevationAngle", &CameraParams::m_defaultElevationAngle)
        .Field("m_minElevationAngleAboveTrack", &CameraParams::m_minElevationAngleAboveTrack);
}

// CameraParams comes before DrivingMinigameCamera, whose m_cameraParams field is made of these
// records. CarPlayer, ChaseLevel and CopCarDriveUI have a RegisterType too but are not covered by
// this call.
void RegisterChaseSceneTypes() {
    CameraParams::RegisterType();
    DrivingMinigameCamera::RegisterType();
    CameraManager::RegisterType();
    PlayerCrashCamera::RegisterType();
    SlowSection::RegisterType();
    SirensController::RegisterType();
    TrackVisuals::RegisterType();
    BuildingHider::RegisterType();
    EnvironmentBuilding::RegisterType();
    EnvironmentData::RegisterType();
    HelicopterMovement::RegisterType();
    CarAI::RegisterType();
    AICarSpawner::RegisterType();
    PlayerTrackCarSpawner::RegisterType();
    TrainSpawner::RegisterType();
    TrainLightsController::RegisterType();
}
