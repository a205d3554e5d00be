#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"

#include <vector>

class AICarSpawner;
class CarPlayer;
class PlayerTrackCarSpawner;

// The chase's registry of the player car and the spawners: the player car
// finds its road's spawner here, the progress bar the player car, and it
// clears the chase's traffic when the hub says a police scene starts to load.
//
// Scene singleton, kept across scenes; the player car and the player-track
// spawner it names are replaced by the next chase scene. Init subscribes to
// KeldorCopSceneLoadingEvent, OnBehaviourDestroy unsubscribes. Main thread only.
class CarManager final : public ZBCore::Utils::MonoSingleton<CarManager> {
public:
    static constexpr const char* TYPE_NAME = "CarManager";
    static void RegisterType();

    CarPlayer* playersCar() const { return m_carPlayer.Get(); }
    PlayerTrackCarSpawner* playerTrackCarSpawner() const { return m_playerTrackCarSpawner.Get(); }
    void SetPlayerTrackCarSpawner(PlayerTrackCarSpawner* spawner);
    void SetCarPlayer(CarPlayer* car);

    // Adds the spawner unless it is listed (null: nothing).
    void TryRegisterSpawner(AICarSpawner* spawner);
    // Removes it when listed.
    void TryUnregisterSpawner(AICarSpawner* spawner);
    const std::vector<Engine::Ref<AICarSpawner>>& aiCarSpawners() const { return m_aiCarSpawners; }

    // Every registered spawner clears its cars and the list is emptied; then
    // the player-track spawner, when there is one, clears its cars.
    void ClearAllCars();

    // Forward to the player car (nothing without one).
    void PlaySiren1(bool active);
    void PlaySiren2(bool active);

protected:
    void Init() override;
    void OnBehaviourDestroy() override;

private:
    Engine::Ref<PlayerTrackCarSpawner> m_playerTrackCarSpawner;
    std::vector<Engine::Ref<AICarSpawner>> m_aiCarSpawners;
    Engine::Ref<CarPlayer> m_carPlayer;
};
