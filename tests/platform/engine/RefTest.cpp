/*
 * Checks that a Ref follows the life of the engine object it points to and reads as null once that
 * object is gone. The tests make objects and components, hold them through handles of several
 * types, then destroy them at the end of a frame, at once or by an engine reset. Comparison and
 * hashing go by the object and not by the address of the base class the handle was made through.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Ref.h"

#include <gtest/gtest.h>

#include <unordered_set>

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
    // Destroy was called on the object alone, yet handles to its component and copies of them go
    // null too.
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
    // Get() gives null by now, so this also covers making a handle from a null pointer.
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
    // Made straight from the interface pointer, with no cast through a component handle, it must
    // still compare equal to the one from As.
    Ref<IGreeter> direct(static_cast<IGreeter*>(derived.Get()));
    EXPECT_EQ(direct, greeter);
    GameObject::DestroyImmediate(go);
    // A handle held through an interface notices the destruction as well, though IGreeter itself
    // is no engine type.
    EXPECT_FALSE(greeter);
    EXPECT_EQ(greeter, Ref<IGreeter>()) << "all null handles are equal";
}

// A second interface at a non-zero offset in the object, so a handle through it
// points elsewhere than a handle through the component.
struct IOther {
    virtual ~IOther() = default;
    virtual int Number() const = 0;
};
struct Both : Component, IGreeter, IOther {
    std::string Greet() const override { return "both"; }
    int Number() const override { return 7; }
};

TEST_F(RefTest, HandlesThroughDifferentBasesOfOneObjectAreEqualAndHashAlike) {
    GameObject* go = GameObject::Create("A");
    Both* both = go->AddComponent<Both>();
    const Ref<Component> asComponent(both);
    const Ref<IGreeter> asGreeter(both);
    const Ref<IOther> asOther(both);
    ASSERT_NE(static_cast<const void*>(asOther.Get()), static_cast<const void*>(asComponent.Get()))
        << "the case needs the interface at another address";
    EXPECT_TRUE(asComponent == asOther);
    EXPECT_TRUE(asOther == asGreeter);
    EXPECT_TRUE(Ref<Object>(go) == Ref<GameObject>(go));
    EXPECT_FALSE(asComponent == Ref<GameObject>(go)) << "an object and its component differ";
    EXPECT_EQ(asComponent.Hash(), asOther.Hash());
    EXPECT_EQ(std::hash<Ref<IOther>>()(asOther), std::hash<Ref<Component>>()(asComponent));

    // A set of handles holds one entry per object, and can drop it after it went.
    Both* second = GameObject::Create("B")->AddComponent<Both>();
    // The first two entries name the same object, so three handles make two entries.
    std::unordered_set<Ref<IOther>> set{asOther, Ref<IOther>(both), Ref<IOther>(second)};
    EXPECT_EQ(set.size(), 2u);
    const Ref<IOther> held(second);
    // Destroying the object must not change the hash of the handles to it, or the stored entry
    // could no longer be found in its bucket and erased.
    GameObject::DestroyImmediate(&second->gameObject());
    EXPECT_EQ(set.count(held), 1u) << "found by the handle it holds, after the object went";
    EXPECT_EQ(set.erase(held), 1u);
    EXPECT_EQ(set.count(asOther), 1u);
}

TEST_F(RefTest, HandlesOutliveAnEngineReset) {
    Ref<GameObject> object(GameObject::Create("A"));
    HeadlessHost::Reset();
    EXPECT_FALSE(object);
    // Moving a handle whose object has gone is allowed and leaves both sides null.
    Ref<GameObject> moved = std::move(object);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(object);
}

}  // namespace
