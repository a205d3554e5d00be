/*
 * Sends 2D trigger notices by hand through Engine::Contacts and checks which components hear them.
 * Two Notes on one object append to one shared list, so its order and length show who was reached.
 * Between notices the test disables one component, then deactivates the whole object.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Collider.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Contacts.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// Notes the 2D and 3D trigger notices it gets.
class Notes final : public Engine::Component {
public:
    // Borrowed from the test. It must be set before a notice arrives, because the handlers do not
    // check it for null.
    std::vector<std::string>* seen = nullptr;
    void OnTriggerEnter(Engine::Collider& other) override { seen->push_back("3d " + other.name()); }
    void OnTriggerEnter2D(Engine::Collider2D& other) override {
        seen->push_back("enter2d " + other.name());
    }
    void OnTriggerStay2D(Engine::Collider2D& other) override {
        seen->push_back("stay2d " + other.name());
    }
    void OnTriggerExit2D(Engine::Collider2D& other) override {
        seen->push_back("exit2d " + other.name());
    }
};

class Contacts2DTest : public EngineTest::EngineFixture {};

TEST_F(Contacts2DTest, TwoDimensionalTriggerNoticesReachEnabledComponentsOfActiveObjects) {
    std::vector<std::string> seen;
    GameObject* receiver = GameObject::Create("Receiver");
    auto* first = receiver->AddComponent<Notes>();
    auto* second = receiver->AddComponent<Notes>();
    first->seen = second->seen = &seen;
    auto* coin = GameObject::Create("Coin")->AddComponent<Engine::Collider2D>();
    coin->SetTrigger(true);
    EXPECT_TRUE(coin->isTrigger());

    Engine::Contacts::TriggerEnter2D(*receiver, *coin);
    second->SetEnabled(false);
    Engine::Contacts::TriggerStay2D(*receiver, *coin);
    receiver->SetActive(false);
    Engine::Contacts::TriggerExit2D(*receiver, *coin);
    // Enter reaches both components, stay only the first since the second is disabled, and exit
    // neither since the receiver is inactive.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter2d Coin", "enter2d Coin", "stay2d Coin"}));
}

}  // namespace
