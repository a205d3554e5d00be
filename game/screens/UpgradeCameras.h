#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace Engine {
class VirtualCamera;
}

// The shop's virtual cameras framing the player car, one per upgrade
// category in enumerator order (scene data: children of this object, placed
// around where the car stands). The shop raises the one of its open tab above
// the chase cameras.
//
// The cameras stand still; this object goes to the car instead. A frame after
// each LevelGeneratedEvent (once the new chase's car has been placed) it moves
// to the current chase level's player car, turned to face against it: a
// camera set behind this object (local -z) stands before the car's nose. With
// no car to go to it stays where it is. Scene singleton; main thread only.
class UpgradeCameras final : public ZBCore::Utils::MonoSingleton<UpgradeCameras> {
public:
    static constexpr const char* TYPE_NAME = "UpgradeCameras";
    static void RegisterType();

    const std::vector<Engine::Ref<Engine::VirtualCamera>>& Cameras() const { return m_cameras; }

    // Goes to the player car now; false (logged) when there is none.
    bool PlaceAtPlayerCar();

protected:
    void Init() override;
    void OnBehaviourDestroy() override;

private:
    void LevelGenerated();

    std::vector<Engine::Ref<Engine::VirtualCamera>> m_cameras;
};
