// Frame cost of the chase: one engine frame (fixed steps with the traffic's
// speed choice, closest-car searches, blocking casts and track movement, the
// player's obstacle cast and speed model, trigger contacts) with the
// player's car and 100, 250, 500 or 1000 traffic cars.
//
// The traffic is the game's own: CarAI cars from the packaged templates,
// laid out by a PlayerTrackCarSpawner on the player's road and an
// AICarSpawner on a second road beside it, a quarter of the cars in each
// direction of each road, at random gaps from a seeded source. Each road is
// filled a little beyond the count and trimmed from its far end, so the
// count is exact and the far end stays clear for the timed frames (the
// player's road does not wrap its cars). The roads keep 12 pieces whatever
// their length, so only the number of cars grows between rows. Every 600
// frames (10 s of chase) the chase is laid out again, untimed, so every row
// times the same stretch of chase however many frames it runs. The goal is
// under 0.5 ms a frame at 100 cars, growing linearly to 1000.
//
// BM_Frame_ChaseRatio times the same frames with 100 and with 1000 cars in
// turns, in one run, and reports the 1000-car frame over the 100-car one
// (at most 11 is the aim: linear). BM_Teardown_ChaseRatio does the same for
// destroying a laid-out chase (every car, its body and trigger, the roads and
// the player at once): linear too, 10 times the 100-car teardown.

#include "app/PoliceApp.h"
#include "game/chase/AICarSpawner.h"
#include "game/chase/CarAI.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr int LAYOUT_FRAMES = 600;  // then the chase is laid out again
constexpr float MEAN_GAP = 20.0f;   // metres between cars of a direction
constexpr float OVERFILL = 1.3f;    // filled beyond the count, then trimmed
constexpr std::uint32_t SEED = 20240537u;
// The ratio rows: rounds taken in turns, the best of each count.
constexpr int RATIO_ROUNDS = 5;
constexpr int RATIO_FRAMES = 300;  // 5 s of chase a round
constexpr int FEW = 100, MANY = 1000;

// The chase's roots, for a teardown.
struct Chase {
    std::vector<Engine::GameObject*> roots;
};

const std::vector<Engine::TemplateRef>& Templates() {
    static const std::vector<Engine::TemplateRef> templates = {
        {"Prefabs/Chase/TrafficSedanBlue"},       {"Prefabs/Chase/TrafficSedanRed"},
        {"Prefabs/Chase/TrafficSedanSilver"},     {"Prefabs/Chase/TrafficHatchbackGreen"},
        {"Prefabs/Chase/TrafficHatchbackOrange"}, {"Prefabs/Chase/TrafficHatchbackYellow"},
        {"Prefabs/Chase/TrafficVanBlue"},         {"Prefabs/Chase/TrafficVanWhite"}};
    return templates;
}

ZBGameplay::Spline& Road(Engine::GameObject& object, float x, float length) {
    auto* spline = object.AddComponent<ZBGameplay::Spline>();
    std::vector<Engine::Vector3> points;
    // As many pieces whatever its length: the spline look-ups cost the same.
    constexpr int segments = 12;
    for (int i = 0; i <= segments; ++i)
        points.push_back({x, 0, length * static_cast<float>(i) / static_cast<float>(segments)});
    spline->SetPoints(points);
    return *spline;
}

template <class S>
S& Spawner(Engine::GameObject& object, ZBGameplay::Spline& road, float gap) {
    auto* spawner = object.AddComponent<S>();
    spawner->SetSpline(&road);
    spawner->SetCarTemplates(Templates());
    spawner->SetGapRange(gap * 0.75f, gap * 1.25f);
    return *spawner;
}

// Destroys the cars of a list beyond the first `keep` (the far end).
void Trim(const std::vector<Engine::Ref<CarAI>>& list, std::size_t keep, bool farEndIsHigh) {
    std::vector<CarAI*> cars;
    for (const auto& ref : list)
        if (CarAI* car = ref.Get()) cars.push_back(car);
    std::sort(cars.begin(), cars.end(), [farEndIsHigh](const CarAI* a, const CarAI* b) {
        return farEndIsHigh ? a->Position() < b->Position() : a->Position() > b->Position();
    });
    for (std::size_t i = keep; i < cars.size(); ++i)
        Engine::GameObject::Destroy(&cars[i]->gameObject());
}

// The chase with `count` traffic cars and the player accelerating in lane 1
// of its road; run until every set-up has happened.
Chase BuildChase(int count) {
    Engine::HeadlessHost::Reset();
    App::RegisterComponents();
    Layers::RegisterLayerNames();
    Engine::Random::InitState(SEED);
    const std::size_t perDirection = static_cast<std::size_t>(count) / 4;
    const float length =
        std::max(2000.0f, MEAN_GAP * OVERFILL * static_cast<float>(perDirection) + 200.0f);
    const float gap = (length - 100.0f) / (OVERFILL * static_cast<float>(perDirection));

    Engine::GameObject* level = Engine::GameObject::Create("ChaseLevel");
    Engine::GameObject* player = Engine::GameObject::Create("PoliceCar");
    player->transform().SetParent(&level->transform());
    player->SetTag("Player");
    auto* body = player->AddComponent<Engine::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* box = player->AddComponent<Engine::BoxCollider>();
    box->SetSize({3.4f, 3.0f, 8.3f});
    box->SetTrigger(true);
    auto* car = player->AddComponent<CarPlayer>();
    level->AddComponent<ChaseLevel>();

    Engine::GameObject* playerRoadObject = Engine::GameObject::Create("Road");
    ZBGameplay::Spline& playerRoad = Road(*playerRoadObject, 0.0f, length);
    auto& playerTrack = Spawner<PlayerTrackCarSpawner>(*playerRoadObject, playerRoad, gap);
    playerTrack.SetGapBeforeFirstCar(150.0f);
    Engine::GameObject* otherRoadObject = Engine::GameObject::Create("OtherRoad");
    ZBGameplay::Spline& otherRoad = Road(*otherRoadObject, 60.0f, length);
    auto& other = Spawner<AICarSpawner>(*otherRoadObject, otherRoad, gap);
    Chase chase{{level, playerRoadObject, otherRoadObject}};

    Engine::Runtime::Frame(DT);  // first frames: the spawners fill, the cars set up
    for (CarSpawner* spawner :
         {static_cast<CarSpawner*>(&playerTrack), static_cast<CarSpawner*>(&other)}) {
        Trim(spawner->NorthBoundCars(), perDirection, true);
        Trim(spawner->SouthBoundCars(), perDirection, true);
    }
    car->SetPosition(50.0f);
    car->Init();
    GameplayEvents::SendGameStartedEvent();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    for (int i = 0; i < 30; ++i)
        Engine::Runtime::Frame(DT);
    return chase;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The mean frame of a fresh chase's first RATIO_FRAMES frames.
double ChaseFrameSeconds(int count) {
    BuildChase(count);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < RATIO_FRAMES; ++i)
        Engine::Runtime::Frame(DT);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start) / RATIO_FRAMES;
    Engine::HeadlessHost::Reset();
    return seconds;
}

// Destroying a fresh chase at once.
double TeardownSeconds(int count) {
    const Chase chase = BuildChase(count);
    const auto start = std::chrono::steady_clock::now();
    for (Engine::GameObject* root : chase.roots)
        Engine::GameObject::DestroyImmediate(root);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    Engine::HeadlessHost::Reset();
    return seconds;
}

// Rounds of `measure` with few and with many cars in turns, the best of each
// (on a shared machine the quietest stretch of each is the one to compare).
template <class F>
void Ratio(benchmark::State& state, F measure, const char* what) {
    double few = std::numeric_limits<double>::infinity();
    double many = few;
    for (auto _ : state) {
        for (int round = 0; round < RATIO_ROUNDS; ++round) {
            few = std::min(few, measure(FEW));
            many = std::min(many, measure(MANY));
        }
    }
    const std::string name(what);
    state.counters[name + "_100_us"] = few * 1e6;
    state.counters[name + "_1000_us"] = many * 1e6;
    state.counters[name + "_1000_vs_100"] = many / few;
}

void BM_Frame_Chase(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BuildChase(count);
    int frames = 0;
    for (auto _ : state) {
        if (frames++ == LAYOUT_FRAMES) {
            // A fresh layout: the timed frames all come from a chase's first 10 s.
            state.PauseTiming();
            BuildChase(count);
            frames = 1;
            state.ResumeTiming();
        }
        Engine::Runtime::Frame(DT);
    }
    state.counters["cars"] = count;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_Chase)->Arg(100)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Frame_ChaseRatio(benchmark::State& state) {
    Ratio(state, &ChaseFrameSeconds, "frame");
}
BENCHMARK(BM_Frame_ChaseRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Teardown_ChaseRatio(benchmark::State& state) {
    Ratio(state, &TeardownSeconds, "teardown");
}
BENCHMARK(BM_Teardown_ChaseRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
