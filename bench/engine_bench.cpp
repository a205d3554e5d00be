// Frame cost of the engine runtime: per-frame callbacks and routines, world
// values of deep hierarchies, destruction of wide ones.
//
// BM_WorldPosition_Deep reports ratios to a named baseline: walk_vs_cached is
// the time of composing a leaf's world position by walking its parents (what
// every read cost before world values were cached) over the time of a cached
// read; walk_vs_moved the same walk over a read after the root moved (every
// level stale, recomputed from the parents' matrices).
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int COUNT = 10000;
constexpr double DT = 1.0 / 60.0;

struct Mover : Engine::Component {
    void OnUpdate() override {
        transform().SetLocalPosition(transform().localPosition() + Engine::Vector3(0, 0, 0.01f));
    }
};

struct Counter : Engine::Component {
    std::int64_t frames = 0;
    void OnUpdate() override { ++frames; }
};

struct Idle : Engine::Component {};

struct RoutineHost : Engine::Component {};

std::int64_t s_steps = 0;

Engine::Routine EveryFrame() {
    for (;;) {
        ++s_steps;
        co_await Engine::NextFrame{};
    }
}

Engine::Routine EverySeconds(double seconds) {
    for (;;) {
        ++s_steps;
        co_await Engine::WaitForSeconds{seconds};
    }
}

// Times frames of the routines already started, counting their steps, then clears the world.
void MeasureRoutineFrames(benchmark::State& state) {
    s_steps = 0;
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    state.counters["steps/frame"] =
        benchmark::Counter(static_cast<double>(s_steps) / state.iterations());
    Engine::HeadlessHost::Reset();
}

// One frame with 10,000 components of type T: Mover updates move the transform,
// Counter updates only count (the engine's own share), Idle has no per-frame
// hooks and should cost nothing.
template <class T>
void BM_Frame_Components(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    for (int i = 0; i < COUNT; ++i)
        Engine::GameObject::Create("Component")->AddComponent<T>();
    Engine::Runtime::Frame(DT);  // first frames
    for (auto _ : state)
        Engine::Runtime::Frame(DT);
    state.counters["components"] = COUNT;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Frame_Components<Mover>)
    ->Name("BM_Frame_UpdateComponents")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Components<Counter>)
    ->Name("BM_Frame_UpdateComponentsCounting")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Components<Idle>)
    ->Name("BM_Frame_IdleComponents")
    ->Unit(benchmark::kMicrosecond);

// One frame of a busy scene: 10,000 components whose update moves their
// transform and 10,000 routines that each resume every frame.
void BM_Frame_UpdatesAndRoutines(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    for (int i = 0; i < COUNT; ++i)
        Engine::GameObject::Create("Component")->AddComponent<Mover>();
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    for (int i = 0; i < COUNT; ++i)
        host->StartRoutine(EveryFrame());
    Engine::Runtime::Frame(DT);  // first frames
    MeasureRoutineFrames(state);
}
BENCHMARK(BM_Frame_UpdatesAndRoutines)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines that each resume every frame.
void BM_Frame_RoutinesNextFrame(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    for (int i = 0; i < COUNT; ++i)
        host->StartRoutine(EveryFrame());
    MeasureRoutineFrames(state);
}
BENCHMARK(BM_Frame_RoutinesNextFrame)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines waiting seconds: 0.5 s waits started at
// staggered times, so a thirtieth of them resume in any one frame.
void BM_Frame_RoutinesWaitSeconds(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    for (int i = 0; i < COUNT; ++i) {
        host->StartRoutine(EverySeconds(0.5));
        if (i % (COUNT / 30) == 0) Engine::Runtime::Frame(DT);
    }
    MeasureRoutineFrames(state);
}
BENCHMARK(BM_Frame_RoutinesWaitSeconds)->Unit(benchmark::kMicrosecond);

// Worst case of the above: every one of the 10,000 timed waits ends each frame.
void BM_Frame_RoutinesWaitSecondsAllDue(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    for (int i = 0; i < COUNT; ++i)
        host->StartRoutine(EverySeconds(0.001));
    MeasureRoutineFrames(state);
}
BENCHMARK(BM_Frame_RoutinesWaitSecondsAllDue)->Unit(benchmark::kMicrosecond);

// Destroying a wide tree at once: a root with n children, each with a component.
// Should grow linearly with n.
void BM_Destroy_WideTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::HeadlessHost::Reset();
    for (auto _ : state) {
        state.PauseTiming();
        Engine::GameObject* root = Engine::GameObject::Create("Root");
        for (int i = 0; i < n; ++i)
            Engine::GameObject::Create("Child", root)->AddComponent<Idle>();
        state.ResumeTiming();
        Engine::GameObject::DestroyImmediate(root);
        state.PauseTiming();
        Engine::Runtime::Frame(DT);  // compacts the world for the next round
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Destroy_WideTree)
    ->RangeMultiplier(2)
    ->Range(5000, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Each of n children destroyed on its own (deferred), in one frame. Should
// grow linearly with n: the destroyed children leave the parent's list in one
// pass at the end of the frame, not one shift of the list each.
void BM_Destroy_EachChildInOneFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine::HeadlessHost::Reset();
    std::vector<Engine::GameObject*> children;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::GameObject* root = Engine::GameObject::Create("Root");
        children.clear();
        for (int i = 0; i < n; ++i)
            children.push_back(Engine::GameObject::Create("Child", root));
        state.ResumeTiming();
        for (Engine::GameObject* child : children)
            Engine::GameObject::Destroy(child);
        Engine::Runtime::Frame(DT);
        state.PauseTiming();
        Engine::GameObject::DestroyImmediate(root);
        Engine::Runtime::Frame(DT);
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Destroy_EachChildInOneFrame)
    ->RangeMultiplier(2)
    ->Range(5000, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A leaf's world position composed by walking up its parents: the baseline.
Engine::Vector3 WalkedPosition(const Engine::Transform& leaf) {
    Engine::Vector3 p = leaf.localPosition();
    for (const Engine::Transform* t = leaf.parent(); t; t = t->parent())
        p = t->localRotation() * Engine::Vector3::Scale(t->localScale(), p) + t->localPosition();
    return p;
}

// World position of the leaf of a 20-deep hierarchy, read 1,000 times in each
// of three ways (cached, after the root moved, walked); each way runs in
// batches and its best batch counts, as json_bench does.
void BM_WorldPosition_Deep(benchmark::State& state) {
    constexpr int DEPTH = 20;
    constexpr int READS = 1000;
    Engine::HeadlessHost::Reset();
    Engine::GameObject* parent = nullptr;
    Engine::GameObject* root = nullptr;
    for (int i = 0; i < DEPTH; ++i) {
        Engine::GameObject* g = Engine::GameObject::Create("Level", parent);
        g->transform().SetLocalPosition({1, 0.5f, 0});
        g->transform().SetLocalEulerAngles({0, 7, 3});
        g->transform().SetLocalScale({1.01f, 1, 1});
        if (!root) root = g;
        parent = g;
    }
    const Engine::Transform& leaf = parent->transform();
    Engine::Transform& top = root->transform();
    using Clock = std::chrono::steady_clock;
    auto batch = [](auto&& read) {
        const auto start = Clock::now();
        for (int i = 0; i < READS; ++i)
            read(i);
        return std::chrono::duration<double>(Clock::now() - start).count() / READS;
    };
    double cached = 1e300, moved = 1e300, walked = 1e300;
    for (auto _ : state) {
        cached = std::min(cached, batch([&](int) { benchmark::DoNotOptimize(leaf.position()); }));
        moved = std::min(moved, batch([&](int i) {
                             top.SetLocalPosition({static_cast<float>(i), 0, 0});
                             benchmark::DoNotOptimize(leaf.position());
                         }));
        walked =
            std::min(walked, batch([&](int) { benchmark::DoNotOptimize(WalkedPosition(leaf)); }));
    }
    state.counters["cached_ns"] = cached * 1e9;
    state.counters["moved_ns"] = moved * 1e9;
    state.counters["walk_ns"] = walked * 1e9;
    state.counters["walk_vs_cached"] = walked / cached;
    state.counters["walk_vs_moved"] = walked / moved;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_WorldPosition_Deep)->Unit(benchmark::kMicrosecond);

enum class LongWait { Scaled, Realtime, Routine };

Engine::Routine WaitAnHour(LongWait kind, Engine::RoutineHandle target) {
    switch (kind) {
        case LongWait::Scaled:
            co_await Engine::WaitForSeconds{3600};
            break;
        case LongWait::Realtime:
            co_await Engine::WaitForSecondsRealtime{3600};
            break;
        case LongWait::Routine:
            co_await target;
            break;
    }
}

// A UI restarting a long wait: each iteration starts and stops one, with a
// frame every thousand. "queued" is the wait entries left at the end; it
// must stay small however many iterations ran (stopped waits are swept).
void BM_Routines_StartStopLongWait(benchmark::State& state) {
    const auto kind = static_cast<LongWait>(state.range(0));
    Engine::HeadlessHost::Reset();
    auto* host = Engine::GameObject::Create("Routines")->AddComponent<RoutineHost>();
    const Engine::RoutineHandle target = host->StartRoutine(WaitAnHour(LongWait::Scaled, {}));
    std::int64_t i = 0;
    for (auto _ : state) {
        host->StopRoutine(host->StartRoutine(WaitAnHour(kind, target)));
        if (++i % 1000 == 0) Engine::Runtime::Frame(DT);
    }
    state.counters["queued"] =
        static_cast<double>(Engine::detail::World::Get().routines().queuedWaitCount());
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Routines_StartStopLongWait)
    ->ArgName("kind")
    ->Arg(static_cast<int>(LongWait::Scaled))
    ->Arg(static_cast<int>(LongWait::Realtime))
    ->Arg(static_cast<int>(LongWait::Routine));

}  // namespace

// ---- Copying object trees (GameObject::Instantiate) ----
#include "platform/engine/ComponentRegistry.h"

namespace {

constexpr int TREE_OBJECTS = 1000;
constexpr int TREE_BRANCHING = 10;

// A registered component linking to its parent's: every copy remaps a link.
struct Linked : Engine::Component {
    Engine::Ref<Linked> m_up;
    int m_value = 0;
    static void RegisterType() {
        Engine::ComponentRegistry::Register<Linked>("Bench.Linked")
            .Field("m_up", &Linked::m_up)
            .Field("m_value", &Linked::m_value);
    }
};

// 1,000 objects, ten children each (breadth first), one Linked each.
Engine::GameObject* BuildTree() {
    std::vector<Engine::GameObject*> objects;
    std::vector<Linked*> links;
    objects.reserve(TREE_OBJECTS);
    for (int i = 0; i < TREE_OBJECTS; ++i) {
        Engine::GameObject* parent = i == 0 ? nullptr : objects[(i - 1) / TREE_BRANCHING];
        objects.push_back(Engine::GameObject::Create("Node", parent));
        links.push_back(objects.back()->AddComponent<Linked>());
        links.back()->m_value = i;
        if (i > 0) links.back()->m_up = links[(i - 1) / TREE_BRANCHING];
    }
    return objects.front();
}

// Copying a live 1,000-object tree.
void BM_Instantiate_Tree(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    Engine::ComponentRegistry::AddStaticRegistration(&Linked::RegisterType);
    Engine::GameObject* original = BuildTree();
    for (auto _ : state) {
        Engine::GameObject* copy = Engine::GameObject::Instantiate(*original);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        Engine::GameObject::DestroyImmediate(copy);
        Engine::Runtime::Frame(DT);  // compacts the world for the next round
        state.ResumeTiming();
    }
    state.counters["objects"] = TREE_OBJECTS;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Instantiate_Tree)->Unit(benchmark::kMicrosecond);

// The baseline: building the same tree in code.
void BM_Instantiate_TreeBuiltInCode(benchmark::State& state) {
    Engine::HeadlessHost::Reset();
    for (auto _ : state) {
        Engine::GameObject* tree = BuildTree();
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        Engine::GameObject::DestroyImmediate(tree);
        Engine::Runtime::Frame(DT);
        state.ResumeTiming();
    }
    state.counters["objects"] = TREE_OBJECTS;
    Engine::HeadlessHost::Reset();
}
BENCHMARK(BM_Instantiate_TreeBuiltInCode)->Unit(benchmark::kMicrosecond);

}  // namespace
