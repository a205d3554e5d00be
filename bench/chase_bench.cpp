// Frame cost of the chase: one engine frame (fixed steps with the cars'
// track movement and the player's obstacle cast, updates with its speed
// model, trigger contacts) with the player's car and 100, 250, 500 or 1000
// traffic cars on a two-lane road. The player drives faster than the
// traffic of its lane, so it keeps passing through their triggers.
//
// The traffic cars are plain track-following cars with kinematic bodies and
// trigger colliders, tagged and layered as the game's traffic: the physics
// and track work of the game's traffic without its speed choice. The road
// keeps 12 pieces whatever its length (a spline look-up grows with the piece
// count), so only the number of cars grows between rows. The goal is
// under 0.5 ms a frame at 100 cars, growing linearly to 1000.

#include "game/chase/Car.h"
#include "game/chase/CarPlayer.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr float CAR_GAP = 20.0f;        // metres between cars of a lane
constexpr float TRAFFIC_SPEED = 30.0f;  // the player drives faster

class TrafficCar final : public Car {
public:
    void Attach(Engine::Rigidbody* body, Engine::Collider* collider) {
        m_rigidbody = body;
        m_collider = collider;
    }
};

// A kinematic trigger body of a car's size on the object.
void AddBody(Engine::GameObject& object) {
    auto* body = object.AddComponent<Engine::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* box = object.AddComponent<Engine::BoxCollider>();
    box->SetSize({2, 2, 4});
    box->SetTrigger(true);
}

ZBGameplay::Spline& Road(float length) {
    auto* spline = Engine::GameObject::Create("Road")->AddComponent<ZBGameplay::Spline>();
    std::vector<Engine::Vector3> points;
    // As many pieces whatever its length: the spline look-ups cost the same.
    constexpr int segments = 12;
    for (int i = 0; i <= segments; ++i)
        points.push_back({0, 0, length * static_cast<float>(i) / static_cast<float>(segments)});
    spline->SetPoints(points);
    return *spline;
}

// The chase with `count` traffic cars, half in each lane, and the player
// accelerating in lane 1; run until every set-up has happened.
void BuildChase(int count) {
    Engine::HeadlessHost::Reset();
    Engine::RegisterPhysicsTypes();
    Layers::RegisterLayerNames();
    const int carLayer = Engine::LayerMask::NameToLayer(Layers::CAR);
    const float length = std::max(2000.0f, CAR_GAP * static_cast<float>(count) / 2.0f + 200.0f);
    ZBGameplay::Spline& road = Road(length);

    for (int i = 0; i < count; ++i) {
        Engine::GameObject* object = Engine::GameObject::Create("Traffic");
        object->SetTag("AICar");
        object->SetLayer(carLayer);
        AddBody(*object);
        auto* car = object->AddComponent<TrafficCar>();
        car->Attach(object->GetComponent<Engine::Rigidbody>(),
                    object->GetComponent<Engine::BoxCollider>());
        const int lane = i % 2;
        car->SetTrackSpline(&road);
        car->SetLane(lane);
        car->SetPosition(100.0f + CAR_GAP * static_cast<float>(i / 2));
        car->SetSpeed(lane == 1 ? TRAFFIC_SPEED : -TRAFFIC_SPEED);
        car->Init();
    }

    Engine::GameObject* player = Engine::GameObject::Create("PoliceCar");
    player->SetTag("Player");
    AddBody(*player);
    auto* car = player->AddComponent<CarPlayer>();
    Engine::Runtime::Frame(DT);  // first frames: the car sets itself up
    car->SetTrackSpline(&road);
    car->SetPosition(50.0f);
    car->Init();
    GameplayEvents::SendGameStartedEvent();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    for (int i = 0; i < 30; ++i)
        Engine::Runtime::Frame(DT);
}

void BM_Frame_Chase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildChase(count);
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    state.counters["cars"] = count;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_Chase)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
