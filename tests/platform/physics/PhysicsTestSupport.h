/*
 * Common ground for the physics tests: a fixture that resets the engine around each test, and a
 * component that turns contact messages into lines of text. A test builds objects with Box, adds a
 * ContactLog to those that should listen, advances with Steps and reads Heard(). That list is
 * shared by the whole test program, so SetUp and TearDown must clear it to keep tests apart.
 */
#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PhysicsTest {

// What the objects heard, in order: "<receiver> enter <other collider's object>".
inline std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class ContactLog final : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override { Note("enter", other); }
    void OnTriggerExit(Engine::Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Engine::Collision& c) override {
        Note("hit", *c.collider);
        lastCollision = c;
    }
    void OnCollisionExit(const Engine::Collision& c) override { Note("leave", *c.collider); }

    // Set by a hit only; a later leave or trigger message does not change it.
    Engine::Collision lastCollision;

private:
    void Note(const char* what, const Engine::Collider& other) {
        Heard().push_back(name() + " " + what + " " + other.name());
    }
};

// A fresh engine with one fixed step (0.02 s) a frame.
class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr int CAR_LAYER = 8;

    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Engine::LayerMask::Reset();
        Engine::LayerMask::SetLayerName(CAR_LAYER, "Car");
        // Runs before every test, so registering must bear being repeated.
        Engine::RegisterPhysicsTypes();
        Heard().clear();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Engine::LayerMask::Reset();
        // Cleared after the reset, so lines written while objects are torn down go too.
        Heard().clear();
    }

    static Engine::GameObject* Box(const char* name, const Engine::Vector3& position,
                                   const Engine::Vector3& size = Engine::Vector3::one(),
                                   bool trigger = false) {
        auto* g = Engine::GameObject::Create(name);
        g->transform().SetPosition(position);
        auto* box = g->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return g;
    }

    void Steps(int n) { host.RunFrames(n); }

    // A frame lasts exactly one fixed step, which is what lets Steps(n) count steps.
    Engine::HeadlessHost host{Engine::Time::DEFAULT_FIXED_DELTA_TIME};
};

}  // namespace PhysicsTest
