// Stand-ins for the chase cameras until their own files land: just enough
// for the cars to build and run. Removed when the cameras are merged.
#include "game/chase/CameraManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/DrivingMinigameCamera.h"
#include "game/chase/PlayerCrashCamera.h"

void CameraManager::Init() {}
void DrivingMinigameCamera::SetCameraMode(CameraMode mode) {
    m_cameraMode = mode;
}
void DrivingMinigameCamera::SetCar(CarPlayer* car) {
    m_car = car;
}
void PlayerCrashCamera::Use() {}
