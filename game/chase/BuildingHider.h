#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <utility>
#include <vector>

class CarPlayer;
class EnvironmentBuilding;
namespace Engine {
class CapsuleCollider;
}

// Keeps the buildings between the chase camera and the player car out of
// sight. It sits with the camera, facing the car, and stretches its capsule
// trigger (along its forward axis) from itself to the car every physics
// step; a building is hidden while any of its colliders overlaps the
// capsule and shown again once the last one has left.
//
// Life cycle, as Engine::Component, and:
//   OnCreate       takes the capsule on its object when none is set;
//                  subscribes to LevelGeneratedEvent;
//   OnFixedUpdate  stretches the capsule to the car (once it has one);
//   OnDestroy      unsubscribes.
class BuildingHider final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "BuildingHider";
    static void RegisterType();

    void OnCreate() override;
    void OnFixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    CarPlayer* car() const { return m_car.Get(); }
    Engine::CapsuleCollider* capsule() const { return m_collider.Get(); }

private:
    void LevelGenerated();
    // The overlap count of the building, made 0 when it was not counted yet.
    int& Overlaps(EnvironmentBuilding& building);

    Engine::Ref<Engine::CapsuleCollider> m_collider;
    Engine::Ref<CarPlayer> m_car;
    std::vector<Engine::Ref<Engine::GameObject>> m_buildingsHidden;  // emptied at each load
    // Colliders of each building inside the capsule now.
    std::vector<std::pair<Engine::Ref<EnvironmentBuilding>, int>> m_overlaps;
};
