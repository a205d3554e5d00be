/*
 * Moves the rig that carries the shop cameras to the player car after a level is generated. The
 * event handler only schedules the move; PlaceAtPlayerCar does it, looking up the chase level and
 * its car afresh instead of keeping a pointer to either.
 */
#include "game/screens/UpgradeCameras.h"

#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/CurrentChase.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void UpgradeCameras::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeCameras>(TYPE_NAME).Field(
        "m_cameras", &UpgradeCameras::m_cameras);
}

void UpgradeCameras::Init() {
    GameplayEvents::LevelGeneratedEvent.Subscribe(this, &UpgradeCameras::LevelGenerated);
}

void UpgradeCameras::OnBehaviourDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(this, &UpgradeCameras::LevelGenerated);
}

void UpgradeCameras::LevelGenerated() {
    // The car is looked up when the frame has passed: a reload within it may
    // have replaced the one there now.
    StartRoutine(
        ZBGameplay::CoroutineUtils::WaitFrames(1, [self = Engine::Ref<UpgradeCameras>(this)] {
            // The wait can outlast this object, so the callback holds a Ref and does nothing once
            // that is empty.
            if (UpgradeCameras* cameras = self.Get()) cameras->PlaceAtPlayerCar();
        }));
}

bool UpgradeCameras::PlaceAtPlayerCar() {
    const ChaseLevel* level = CurrentChaseLevel();
    const CarPlayer* car = level ? level->Player() : nullptr;
    if (!car) {
        Platform::Log::Warning("game", "UpgradeCameras: no player car to frame; staying put");
        return false;
    }
    const Engine::Transform& at = car->transform();
    // With the car at the origin facing +z, this object faces -z, so an unscaled child at local
    // (0, 0, -5) ends up at world (0, 0, 5), ahead of the nose.
    transform().SetPositionAndRotation(at.position(),
                                       Engine::Quaternion::LookRotation(-at.forward()));
    return true;
}
