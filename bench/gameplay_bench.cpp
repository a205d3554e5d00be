// Frame cost of the gameplay toolkit's motion: tweens against the bare
// routines they run on, distributed spline evaluation as the curve count
// grows, and pattern movements as their count grows.
//
// BM_Frame_MoveToTweensVsRoutines times a frame of 10,000 running MoveTo
// tweens and a frame of 10,000 routines that only wait a frame, in the same
// run, and reports tween time / routine time as "ratio" (at most 2 is the aim).
// BM_Spline_DistributedGetPoint should grow at most with the logarithm of the
// curve count, BM_Frame_PatternMovements linearly with the movement count.

#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/common/GameplayTypes.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int COUNT = 10000;
constexpr double DT = 1.0 / 60.0;
constexpr int FRAMES_PER_BATCH = 20;
constexpr int BATCHES = 15;
constexpr int ROUNDS = 5;

struct RoutineHost : Engine::Component {};

std::int64_t s_steps = 0;

Engine::Routine EveryFrame() {
    for (;;) {
        ++s_steps;
        Engine::NextFrame next;
        co_await next;
    }
}

// Sets a registered field as a scene file would.
void SetField(Engine::Component& c, const char* name, const nlohmann::json& value) {
    const Engine::ComponentType* type = Engine::ComponentRegistry::TypeOf(c);
    Engine::FieldContext ctx("bench");
    if (!type || !type->FindField(name) || !type->FindField(name)->read(c, value, ctx))
        std::abort();
}

void StartRoutines() {
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    for (int i = 0; i < COUNT; ++i)
        host->StartRoutine(EveryFrame());
}

// Tweens long enough never to end, each on an object of its own (the scene's
// objects made first, then the tweens started).
void StartTweens() {
    auto* host = Engine::GameObject::Create("Tweens")->AddComponent<RoutineHost>();
    std::vector<Engine::GameObject*> objects;
    for (int i = 0; i < COUNT; ++i)
        objects.push_back(Engine::GameObject::Create("Moved"));
    for (int i = 0; i < COUNT; ++i) {
        host->StartRoutine(ZBGameplay::CoroutineUtils::MoveTo(
            objects[i]->transform(), Engine::Vector3(0, 0, 0),
            Engine::Vector3(static_cast<float>(i), 1, 2), 1e9f, ZBGameplay::ZBEase::Type::LINEAR));
    }
}

// Best time of one frame over several batches, in a fresh engine set up by `start`.
double BestFrameSeconds(void (*start)()) {
    Engine::HeadlessHost::Reset();
    start();
    Engine::Runtime::Frame(DT);
    double best = std::numeric_limits<double>::infinity();
    for (int b = 0; b < BATCHES; ++b) {
        const auto begin = std::chrono::steady_clock::now();
        for (int f = 0; f < FRAMES_PER_BATCH; ++f)
            Engine::Runtime::Frame(DT);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        best = std::min(best, seconds / FRAMES_PER_BATCH);
    }
    Engine::HeadlessHost::Reset();
    return best;
}

void BM_Frame_RoutinesWaitingAFrame(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    StartRoutines();
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_RoutinesWaitingAFrame)->Unit(benchmark::kMicrosecond);

void BM_Frame_MoveToTweens(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    StartTweens();
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_MoveToTweens)->Unit(benchmark::kMicrosecond);

void BM_Frame_MoveToTweensVsRoutines(benchmark::State& state) {
    double tweens = 0.0;
    double routines = 0.0;
    for (auto _ : state) {
        // Taken in turns, best of each: on a shared machine the quietest
        // stretch of each is the one to compare.
        routines = tweens = std::numeric_limits<double>::infinity();
        for (int round = 0; round < ROUNDS; ++round) {
            routines = std::min(routines, BestFrameSeconds(&StartRoutines));
            tweens = std::min(tweens, BestFrameSeconds(&StartTweens));
        }
    }
    state.counters["routines_us"] = routines * 1e6;
    state.counters["tweens_us"] = tweens * 1e6;
    state.counters["ratio"] = tweens / routines;
}
BENCHMARK(BM_Frame_MoveToTweensVsRoutines)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 distributed GetPoint calls over a spline of n curves of varied lengths.
void BM_Spline_DistributedGetPoint(benchmark::State& state) {
    const int curves = static_cast<int>(state.range(0));
    Engine::HeadlessHost::Reset();
    ZBGameplay::RegisterGameplayTypes();
    Engine::GameObject* object = Engine::GameObject::Create("Spline");
    object->SetActive(false);
    auto* spline = object->AddComponent<ZBGameplay::Spline>();
    nlohmann::json points = nlohmann::json::array({{0, 0, 0}});
    float x = 0.0f;
    for (int k = 0; k < curves; ++k) {
        const float length = 0.5f + static_cast<float>((k * 7) % 11);
        for (int i = 1; i <= 3; ++i)
            points.push_back({x + length * static_cast<float>(i) / 3.0f, (k % 2) * 0.5f, 0});
        x += length;
    }
    SetField(*spline, "m_points", points);
    SetField(*spline, "m_distributedEvaluation", true);
    object->SetActive(true);  // measures the shares
    float sum = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            sum += spline->GetPoint(static_cast<float>(i) * 0.001f).x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(curves);
    state.counters["per_call_ns"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Spline_DistributedGetPoint)
    ->RangeMultiplier(10)
    ->Range(1, 1000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oLogN);

// A frame of n position movements repeating without end.
void BM_Frame_PatternMovements(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::HeadlessHost::Reset();
    ZBGameplay::RegisterGameplayTypes();
    const nlohmann::json curve = {{0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* object = Engine::GameObject::Create("Moved");
        object->SetActive(false);
        auto* movement = object->AddComponent<ZBGameplay::PatternMovement>();
        SetField(*movement, "m_type", 3);
        SetField(*movement, "m_end", nlohmann::json::array({1, 2, 3}));
        SetField(*movement, "m_curve", curve);
        SetField(*movement, "m_duration", 1.5);
        SetField(*movement, "m_loops", -1);
        SetField(*movement, "m_pingpong", true);
        SetField(*movement, "m_playAtStart", true);
        object->SetActive(true);
    }
    Engine::Runtime::Frame(DT);  // first frames: they start
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    state.SetComplexityN(n);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_PatternMovements)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
