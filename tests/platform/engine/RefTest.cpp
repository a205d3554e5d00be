#include "EngineTestSupport.h"

#include "platform/engine/Ref.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};
struct Base : Component {};
struct Derived : Base, IGreeter {
    std::string Greet() const override { return "hi"; }
};
struct Unrelated : Component {};

class RefTest : public EngineTest::EngineFixture {};

TEST_F(RefTest, ReadsNullOnceDestroyedAtTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> object(go);
    Ref<Derived> component = go->AddComponent<Derived>();
    Ref<Derived> copy = component;
    GameObject::Destroy(go);
    EXPECT_TRUE(object) << "still there until the end of the frame";
    EXPECT_TRUE(object->IsPendingDestroy());
    host.Step();
    EXPECT_FALSE(object);
    EXPECT_FALSE(component) << "components go with their object";
    EXPECT_FALSE(copy);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_TRUE(component == nullptr);
    EXPECT_THROW(component->Greet(), MissingReferenceError);
    EXPECT_THROW(*object, MissingReferenceError);
}

TEST_F(RefTest, ReadsNullAtOnceAfterDestroyImmediate) {
    Ref<Derived> component = GameObject::Create("A")->AddComponent<Derived>();
    GameObject::DestroyImmediate(component);
    EXPECT_FALSE(component);
    Ref<Derived> late(component.Get());
    EXPECT_FALSE(late);
}

TEST_F(RefTest, ConvertsUpAndCastsDownChecked) {
    GameObject* go = GameObject::Create("A");
    Ref<Derived> derived = go->AddComponent<Derived>();
    Ref<Unrelated> unrelated = go->AddComponent<Unrelated>();
    Ref<Base> base = derived;
    Ref<Component> any = base;
    EXPECT_EQ(base, derived);
    EXPECT_EQ(any, derived);
    EXPECT_FALSE(any == unrelated);
    EXPECT_EQ(any.As<Derived>(), derived);
    EXPECT_FALSE(any.As<Unrelated>()) << "the wrong type gives null";
    EXPECT_FALSE(RefCast<Derived>(Ref<Component>(unrelated)));

    // Interfaces a component implements can be held too.
    Ref<IGreeter> greeter = any.As<IGreeter>();
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->Greet(), "hi");
    Ref<IGreeter> direct(static_cast<IGreeter*>(derived.Get()));
    EXPECT_EQ(direct, greeter);
    GameObject::DestroyImmediate(go);
    EXPECT_FALSE(greeter);
    EXPECT_EQ(greeter, Ref<IGreeter>()) << "all null handles are equal";
}

TEST_F(RefTest, HandlesOutliveAnEngineReset) {
    Ref<GameObject> object(GameObject::Create("A"));
    HeadlessHost::Reset();
    EXPECT_FALSE(object);
    Ref<GameObject> moved = std::move(object);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(object);
}

}  // namespace
