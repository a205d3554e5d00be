/*
 * Runs virtual cameras on a headless host and checks which one is live, where the main camera ends
 * up and how noise shakes it. Tests build cameras with Make, change priorities or switches, and
 * step the host where the result shows on the main camera; the choice of the live one is readable
 * without a step. Cameras, registry and host are reached through static calls, so the fixture
 * resets them around each test. A derived fixture adds known waves to one camera, and the final
 * test fills components from JSON through their field bindings instead of setters.
 */
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/camera/VirtualCameraNoise.h"
#include "platform/camera/VirtualCameraRig.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using Engine::Camera;
using Engine::GameObject;
using Engine::NoiseWave;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::VirtualCamera;
using Engine::VirtualCameraNoise;
using Engine::VirtualCameraRig;

namespace {

// The tolerance is absolute and applies to each axis alone; 0 demands equal values. A failure is
// reported at a line in this helper, so the message carries both whole vectors.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
    return Quaternion::Angle(a, b);
}

// The objects made here are held as raw pointers and never deleted by the fixture. They must not
// be used after a Reset, which is why a test that resets half-way has to call SetUp again.
class VirtualCameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Engine::RegisterCameraTypes();
        auto* g = GameObject::Create("Main Camera");
        // The tag is what makes this the main camera: with it changed to another value, a step no
        // longer moves the object.
        g->SetTag(Camera::MAIN_CAMERA_TAG);
        main = g->AddComponent<Camera>();
    }
    void TearDown() override { Engine::HeadlessHost::Reset(); }

    // Adding the component is what enables the camera, so the order of Make calls is also the
    // order that settles ties. The pose is set first, so the component joins an object that
    // already stands in place.
    static VirtualCamera* Make(const char* name, int priority,
                               const Vector3& position = Vector3::zero(),
                               const Vector3& euler = Vector3::zero()) {
        auto* g = GameObject::Create(name);
        g->transform().SetPositionAndRotation(position, Quaternion::Euler(euler));
        auto* c = g->AddComponent<VirtualCamera>();
        c->SetPriority(priority);
        return c;
    }

    Camera* main = nullptr;
    // Each Step advances one 60th of a second; the noise tests count on this when they turn frames
    // into seconds.
    Engine::HeadlessHost host{1.0 / 60.0};
};

// Which one is live after a set of cameras is made and switched.
struct LiveCase {
    const char* name;
    std::vector<int> priorities;  // made and enabled in this order
    // Then, by index: switched off, object deactivated, switched off and on again.
    std::vector<int> disabled, deactivated, reenabled;
    int live;  // index, -1 for none
};

// GoogleTest finds this by argument lookup and shows the case's name instead of a dump of the
// struct's bytes.
void PrintTo(const LiveCase& c, std::ostream* os) {
    *os << c.name;
}

class LiveCamera : public VirtualCameraFixture, public ::testing::WithParamInterface<LiveCase> {};

// The changes are applied group by group: disabled, then deactivated, then re-enabled. No frame is
// stepped, so the live camera must follow from the switches themselves.
TEST_P(LiveCamera, IsTheHighestPriorityEnabledLast) {
    const LiveCase& c = GetParam();
    std::vector<VirtualCamera*> cameras;
    for (std::size_t i = 0; i < c.priorities.size(); ++i)
        cameras.push_back(Make(("V" + std::to_string(i)).c_str(), c.priorities[i]));
    for (int i : c.disabled)
        cameras[i]->SetEnabled(false);
    for (int i : c.deactivated)
        cameras[i]->gameObject().SetActive(false);
    // Going off and on again moves a camera to the end of the enabling order. With priorities 1,
    // 1, 0, camera 1 wins the tie at first; after camera 0 is re-enabled, camera 0 wins it.
    for (int i : c.reenabled) {
        cameras[i]->SetEnabled(false);
        cameras[i]->SetEnabled(true);
    }
    // An index of -1 becomes null, and then the loop below expects isLive to be false for every
    // camera.
    VirtualCamera* expected = c.live >= 0 ? cameras[c.live] : nullptr;
    EXPECT_EQ(VirtualCamera::Live(), expected);
    for (VirtualCamera* camera : cameras)
        EXPECT_EQ(camera->isLive(), camera == expected) << camera->name();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveCamera,
    ::testing::Values(LiveCase{"highest wins", {0, 1, 0}, {}, {}, {}, 1},
                      LiveCase{"negative priorities", {-5, -2, -9}, {}, {}, {}, 1},
                      LiveCase{"tie goes to the one enabled last", {1, 1, 0}, {}, {}, {}, 1},
                      LiveCase{"re-enabled joins the tie last", {1, 1, 0}, {}, {}, {0}, 0},
                      LiveCase{"switched off is not live", {0, 5, 1}, {1}, {}, {}, 2},
                      LiveCase{"inactive object is not live", {0, 5, 1}, {}, {1}, {}, 2},
                      LiveCase{"none enabled", {3, 4}, {0, 1}, {}, {}, -1}));

TEST_F(VirtualCameraFixture, PlacesTheMainCameraAfterTheLateUpdates) {
    // Moved in its own late update, as the chase's camera scripts do: the
    // main camera films that frame's place, not the last frame's.
    struct Mover : Engine::Component {
        void OnLateUpdate() override {
            transform().SetPosition(transform().position() + Vector3(0, 0, 1));
        }
    };
    // Starts at z -10 and its late update adds 1, so the first frame must film it at -9. A result
    // of -10 would mean the main camera was placed before the late updates.
    VirtualCamera* driving = Make("Driving", 1, {0, 5, -10}, {10, 0, 0});
    driving->SetFieldOfView(50.0f);
    driving->gameObject().AddComponent<Mover>();
    // A lower-priority camera with its own pose and field of view, so that taking values from the
    // wrong one would show.
    Make("Crash", 0, {30, 2, 0}, {0, -90, 0})->SetFieldOfView(70.0f);

    host.Step();
    ExpectNear(main->transform().position(), {0, 5, -9}, 1e-5f);
    EXPECT_LT(AngleBetween(main->transform().rotation(), Quaternion::Euler(10, 0, 0)), 1e-2f);
    EXPECT_FLOAT_EQ(main->fieldOfView(), 50.0f);
    EXPECT_EQ(VirtualCameraRig::Instance().lastPlaced(), driving);
}

// The manager's way of switching: the old one to 0, the new one to 1; the
// next frame cuts.
TEST_F(VirtualCameraFixture, SwappingPrioritiesCutsToTheOtherCamera) {
    VirtualCamera* driving = Make("Driving", 1, {0, 5, -10});
    VirtualCamera* crash = Make("Crash", 0, {30, 2, 0}, {0, -90, 0});
    crash->SetFieldOfView(70.0f);
    host.Step();
    ExpectNear(main->transform().position(), {0, 5, -10}, 1e-5f);

    // Between these two calls both priorities are 0, but no frame is stepped there, so the tie
    // never reaches the main camera.
    driving->SetPriority(0);
    crash->SetPriority(1);
    host.Step();
    ExpectNear(main->transform().position(), {30, 2, 0}, 1e-5f);
    EXPECT_LT(AngleBetween(main->transform().rotation(), Quaternion::Euler(0, -90, 0)), 1e-2f);
    EXPECT_FLOAT_EQ(main->fieldOfView(), 70.0f);

    // Gone: the next in line takes over.
    GameObject::Destroy(&crash->gameObject());
    // Two frames pass before the check, so the test does not demand that the takeover shows in the
    // very first one.
    host.Step();
    host.Step();
    ExpectNear(main->transform().position(), {0, 5, -10}, 1e-5f);
}

TEST_F(VirtualCameraFixture, WithoutALiveOrAMainCameraNothingMoves) {
    // This position differs from the virtual camera's 9, 9, 9, so a placement in either half would
    // be seen. The first half has a main camera but no live one; the second has a live one but no
    // object tagged as main.
    main->transform().SetPosition({1, 2, 3});
    VirtualCamera* only = Make("Only", 0, {9, 9, 9});
    only->SetEnabled(false);
    host.Step();
    ExpectNear(main->transform().position(), {1, 2, 3}, 0.0f);

    only->SetEnabled(true);
    main->gameObject().SetTag("Untagged");
    host.Step();
    ExpectNear(main->transform().position(), {1, 2, 3}, 0.0f);
}

// Puts one live camera at height 3 with waves on two channels: channel 0 shifts x and channel 4
// turns the camera. The tests' bounds are worked out from these numbers, so changing a wave means
// changing the bounds too.
class NoiseFixture : public VirtualCameraFixture {
protected:
    void SetUp() override {
        VirtualCameraFixture::SetUp();
        camera = Make("Crash", 1, {0, 3, 0});
        noise = camera->gameObject().AddComponent<VirtualCameraNoise>();
        // Empties every channel first, so that nothing but the waves set below can move the
        // camera.
        for (int channel = 0; channel < VirtualCameraNoise::CHANNELS; ++channel)
            noise->SetChannel(channel, {});
        // Each pair is frequency, then amplitude. The two amplitudes add up to 0.75, the furthest
        // x can go at a gain of 1.
        noise->SetChannel(0, {{1.0f, 0.5f}, {2.7f, 0.25f}});
        noise->SetChannel(4, {{0.8f, 3.0f}});
    }
    // Where the main camera is, frame by frame.
    std::vector<Vector3> Film(int frames) {
        std::vector<Vector3> out;
        // The position is taken after the step, so entry 0 is already one frame into the shake,
        // not the resting pose.
        for (int i = 0; i < frames; ++i) {
            host.Step();
            out.push_back(main->transform().position());
        }
        return out;
    }

    VirtualCamera* camera = nullptr;
    VirtualCameraNoise* noise = nullptr;
};

TEST_F(NoiseFixture, ZeroAmplitudeKeepsTheCameraStill) {
    noise->SetAmplitudeGain(0.0f);
    for (const Vector3& p : Film(30))
        ExpectNear(p, {0, 3, 0}, 0.0f);
    EXPECT_LT(AngleBetween(main->transform().rotation(), Quaternion::identity()), 1e-3f);
}

TEST_F(NoiseFixture, ShakesSmoothlyWithinTheGainedAmplitude) {
    noise->SetAmplitudeGain(2.0f);
    // 120 frames are two seconds, long enough for the 1.0 wave to run through two whole periods.
    const std::vector<Vector3> path = Film(120);
    float widest = 0.0f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vector3 offset = path[i] - Vector3(0, 3, 0);
        // Only the x channel has waves: y and z stay put.
        EXPECT_NEAR(offset.y, 0.0f, 1e-5f);
        EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
        // Both waves at their peak together give 0.5 + 0.25 = 0.75, doubled by the gain to 1.5.
        EXPECT_LE(std::fabs(offset.x), 2.0f * 0.75f + 1e-5f);
        widest = std::max(widest, std::fabs(offset.x));
        // At most the waves' fastest rate over a 60th of a second.
        if (i > 0) {
            // A sine of frequency f and amplitude a changes by at most 2 pi f a per second. Here
            // that is 2 * 6.2832 * (0.5 + 0.675) / 60, about 0.246 per frame; a larger jump means
            // the shake is not continuous.
            EXPECT_LE(std::fabs(path[i].x - path[i - 1].x),
                      2.0f * 2.0f * 3.1416f * (1.0f * 0.5f + 2.7f * 0.25f) / 60.0f + 1e-5f);
        }
    }
    // The limits above would also hold for a camera that never moves, so this and the rotation
    // check below prove that it does shake.
    EXPECT_GT(widest, 0.5f);
    EXPECT_GT(AngleBetween(main->transform().rotation(), Quaternion::identity()), 0.0f);
}

TEST_F(NoiseFixture, TheSeedDecidesTheShake) {
    const std::vector<Vector3> first = Film(20);
    // Starts over from nothing, by hand. SetUp gives camera and noise new objects, so the third
    // run must set its seed after it.
    Engine::HeadlessHost::Reset();
    SetUp();
    const std::vector<Vector3> again = Film(20);
    Engine::HeadlessHost::Reset();
    SetUp();
    noise->SetSeed(7);
    const std::vector<Vector3> other = Film(20);
    float apart = 0.0f;
    for (std::size_t i = 0; i < first.size(); ++i) {
        ExpectNear(again[i], first[i], 0.0f);
        // Only x is compared because no other position channel has waves. The largest gap over the
        // 20 frames counts, as two different shakes may still cross at some frame.
        apart = std::max(apart, std::fabs(other[i].x - first[i].x));
    }
    EXPECT_GT(apart, 0.01f);
}

// The frequency gain scales the noise's own time: 0 holds the shake where it
// is; the shake only runs while its camera is live.
TEST_F(NoiseFixture, TimeRunsAtTheFrequencyGainAndOnlyWhileLive) {
    noise->SetFrequencyGain(2.0f);
    Film(6);
    // Six frames at a gain of 2 give 2 * 6 / 60 = 0.2 seconds of noise time.
    EXPECT_NEAR(noise->noiseTime(), 2.0 * 6.0 / 60.0, 1e-6);

    noise->SetFrequencyGain(0.0f);
    // The first held frame is itself stepped at gain 0, so it serves as the reference for the
    // others.
    const std::vector<Vector3> held = Film(5);
    for (const Vector3& p : held)
        ExpectNear(p, held.front(), 0.0f);

    noise->SetFrequencyGain(1.0f);
    // Priority 5 beats the noisy camera's 1 and takes over as live. The noise component stays
    // enabled, and its clock must still not advance, hence the exact comparison.
    Make("Driving", 5);
    const double before = noise->noiseTime();
    Film(5);
    EXPECT_EQ(noise->noiseTime(), before);
}

TEST_F(NoiseFixture, ChannelsOutsideTheSixAreRefused) {
    std::vector<std::string> lines;
    // The sink keeps a reference to a local vector. The checks up to the log's reset are EXPECTs,
    // which do not return on failure, so the reset is still reached.
    Platform::Log::SetSink([&lines](Platform::LogLevel, std::string_view, std::string_view text) {
        lines.emplace_back(text);
    });
    noise->SetChannel(6, {{1.0f, 1.0f}});
    EXPECT_TRUE(noise->Channel(-1).empty());
    EXPECT_TRUE(noise->Channel(6).empty());
    EXPECT_EQ(noise->Channel(0).size(), 2u);
    Platform::Log::Reset();
    // One line each for SetChannel(6), Channel(-1) and Channel(6); reading channel 0 is valid and
    // adds none.
    EXPECT_EQ(lines.size(), 3u);
}

// Scene files give the priority, the field of view, the gains and the waves.
TEST_F(VirtualCameraFixture, SceneFieldsAreRead) {
    auto* g = GameObject::Create("FromFile");
    // The fields are read while the object is inactive, and it is activated afterwards, so the
    // values are in place before the camera can become live.
    g->SetActive(false);
    auto* camera = g->AddComponent<VirtualCamera>();
    auto* noise = g->AddComponent<VirtualCameraNoise>();
    const auto read = [](Engine::Component& component, const char* fields) {
        // An ASSERT in here leaves only the lambda; the test body goes on, and its own checks
        // still run.
        const Engine::ComponentType* type = Engine::ComponentRegistry::TypeOf(component);
        ASSERT_NE(type, nullptr);
        Engine::FieldContext ctx("test");
        const nlohmann::json parsed = nlohmann::json::parse(fields);
        for (const auto& [name, value] : parsed.items()) {
            const Engine::FieldBinding* binding = type->FindField(name);
            ASSERT_NE(binding, nullptr) << name;
            EXPECT_TRUE(binding->read(component, value, ctx)) << name;
        }
        // Runs once after the last field, so work that a binding put off finds the other fields
        // already read.
        ctx.RunDeferred();
    };
    read(*camera, R"({"m_priority": 3, "m_fieldOfView": 45})");
    read(*noise, R"({"m_amplitudeGain": 0.5, "m_frequencyGain": 2, "m_seed": 11,
                     "m_rotationZ": [{"frequency": 4, "amplitude": 1.5}], "m_positionX": []})");
    g->SetActive(true);
    EXPECT_EQ(camera->priority(), 3);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(noise->amplitudeGain(), 0.5f);
    EXPECT_FLOAT_EQ(noise->frequencyGain(), 2.0f);
    EXPECT_EQ(noise->seed(), 11);
    // m_rotationZ lands in channel 5 and m_positionX in channel 0, which the empty list leaves
    // without waves.
    ASSERT_EQ(noise->Channel(5).size(), 1u);
    EXPECT_FLOAT_EQ(noise->Channel(5)[0].frequency, 4.0f);
    EXPECT_FLOAT_EQ(noise->Channel(5)[0].amplitude, 1.5f);
    EXPECT_TRUE(noise->Channel(0).empty());
    EXPECT_EQ(VirtualCamera::Live(), camera);
}

}  // namespace
