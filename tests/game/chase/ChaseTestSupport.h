#pragma once

#include "game/flow/GameFlowTestSupport.h"

#include "PackagedPaths.h"
#include "core/Haptics/HapticsBase.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "game/chase/Car.h"
#include "game/flow/Layers.h"
#include "gameplay/motion/Spline.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/TemplateRef.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ChaseTest {

// A resources folder that links every packaged file and adds the fixture
// scene `scene` (a file of the chase fixtures' Scenes folder) among the
// scenes. The caller removes the folder.
inline std::filesystem::path SceneOverlay(const std::string& scene) {
    namespace fs = std::filesystem;
    const fs::path packaged = Platform::Resources::Root();
    const fs::path root =
        fs::temp_directory_path() / ("chase_overlay_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Scenes");
    for (const auto& entry : fs::directory_iterator(packaged))
        if (entry.path().filename() != "Scenes")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(packaged / "Scenes"))
        fs::create_symlink(entry.path(), root / "Scenes" / entry.path().filename());
    fs::create_symlink(fs::path(POLICE_TEST_FIXTURES_DIR) / "game/chase/Scenes" / scene,
                       root / "Scenes" / scene);
    return root;
}

// Notes the kinds of haptics it is asked for.
class NotingHaptics final : public ZBHaptics::HapticsBase {
public:
    explicit NotingHaptics(std::vector<int>& kinds) : m_kinds(kinds) {}
    bool IsSupported() override { return true; }
    void Trigger(int type) override { m_kinds.push_back(type); }

private:
    std::vector<int>& m_kinds;
};

// A car whose crash the tests can cause.
class CrashableCar final : public Car {
public:
    using Car::Crashed;
    void Attach(Engine::Rigidbody* body, Engine::Collider* collider) {
        m_rigidbody = body;
        m_collider = collider;
    }
};

// A game run with physics, the game's layer names and noting haptics.
class ChaseFixture : public GameFlowTest::GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        Engine::RegisterPhysicsTypes();
        Layers::RegisterLayerNames();
        auto* haptics =
            Engine::GameObject::Create("Haptics")->AddComponent<ZBHaptics::HapticsManager>();
        haptics->Initialise(std::make_unique<NotingHaptics>(hapticKinds));
        ZBCore::Ziroduzi::InitialiseHapticsZiroduzi(
            Engine::Ref<ZBHaptics::HapticsManager>(haptics));
    }
    void TearDown() override {
        Engine::LayerMask::Reset();
        GameFlowFixture::TearDown();
    }

    // A straight road of `length` from the origin along `direction`.
    static ZBGameplay::Spline& StraightRoad(const char* name, float length,
                                            Engine::Vector3 direction = {0, 0, 1}) {
        auto* spline = Engine::GameObject::Create(name)->AddComponent<ZBGameplay::Spline>();
        std::vector<Engine::Vector3> points;
        for (int i = 0; i <= 3; ++i)
            points.push_back(direction * (length * static_cast<float>(i) / 3.0f));
        spline->SetPoints(points);
        return *spline;
    }

    long Pulses(ZBHaptics::HapticsManager::HapticType type) const {
        return std::count(hapticKinds.begin(), hapticKinds.end(), static_cast<int>(type));
    }

    void Seconds(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    std::vector<int> hapticKinds;
};

// Traffic roads for the spawner and traffic tests: a packaged car template
// and the warnings the chase logs.
class TrafficFixture : public ChaseFixture {
public:
    static constexpr const char* CAR_TEMPLATE = "Prefabs/Chase/TrafficSedanBlue";
    static constexpr const char* ENGINE_TEMPLATE = "Prefabs/Chase/TrainEngine";
    static constexpr const char* CARRIAGE_TEMPLATE = "Prefabs/Chase/TrainCarriage";

    void SetUp() override {
        ChaseFixture::SetUp();
        Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view category, std::string_view message) {
                if (level == Platform::LogLevel::Warning && category == "chase")
                    warnings.emplace_back(message);
            });
        host.SetDeltaTime(0.02);
    }
    void TearDown() override {
        Platform::Log::SetSink({});
        ChaseFixture::TearDown();
    }

    // A spawner of type S on its own straight road, filling nothing until
    // told (both directions off).
    template <class S>
    S& Road(float length, Engine::Vector3 direction = {0, 0, 1}) {
        ZBGameplay::Spline& spline = StraightRoad("Road", length, direction);
        S* spawner = spline.gameObject().AddComponent<S>();
        spawner->SetSpline(&spline);
        spawner->SetCarTemplates({Engine::TemplateRef{CAR_TEMPLATE}});
        spawner->SetDirections(false, false);
        return *spawner;
    }

    void Frames(int frames) {
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    std::vector<std::string> warnings;
};

}  // namespace ChaseTest
