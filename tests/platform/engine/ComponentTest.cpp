/*
 * Checks component behaviour at two edges: a component compiled against Component.h alone, and one
 * constructed without AddComponent. The first test builds a small hierarchy and compares a single
 * summary string. The second makes a Recorder by hand, runs a table of labelled uses against it,
 * then steps a frame to see that nothing was journaled.
 */
#include "ComponentOnlyProbe.h"
#include "EngineTestSupport.h"

#include "platform/engine/Ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Engine;
using EngineTest::ComponentOnlyMarker;
using EngineTest::ComponentOnlyProbe;
using EngineTest::Recorder;

namespace {

class ComponentTest : public EngineTest::EngineFixture {};

// The probe's file includes only Component.h: this links, and its members work.
TEST_F(ComponentTest, ComponentFileNeedsOnlyComponentHeader) {
    GameObject* parent = GameObject::Create("P");
    parent->AddComponent<ComponentOnlyMarker>();
    GameObject* go = GameObject::Create("A", parent);
    go->transform().SetPosition({2, 0, 0});
    auto* probe = go->AddComponent<ComponentOnlyProbe>();
    go->AddComponent<ComponentOnlyMarker>();
    GameObject::Create("C1", go)->AddComponent<ComponentOnlyMarker>();
    GameObject::Create("C2", go)->AddComponent<ComponentOnlyMarker>();
    // The 2 is the x position, and the 3 is A's own marker plus those on C1 and C2, because the
    // children query counts the object it starts from.
    EXPECT_EQ(probe->Describe(), "A/Untagged/2/1/1/3/1");
}

// A component made with new or make_unique instead of AddComponent has no
// object: it is refused when made, and every member after that is safe.
TEST_F(ComponentTest, ComponentMadeOutsideAddComponentIsRefusedAndSafe) {
    // Capturing starts before the component is made, since the refusal is logged during
    // construction.
    Platform::LogCapture log;
    auto loose = std::make_unique<Recorder>();
    EXPECT_TRUE(log.Contains("outside AddComponent"));
    EXPECT_FALSE(loose->IsAlive());
    EXPECT_FALSE(Ref<Recorder>(loose.get())) << "handles to it read null";

    struct Use {
        const char* label;
        std::function<void(Recorder&)> use;
    };
    const Use uses[] = {
        {"name and tag are empty",
         [](Recorder& r) {
             EXPECT_EQ(r.name(), "");
             EXPECT_EQ(r.tag(), "");
             // Even the empty tag does not match, though tag() itself returns an empty string.
             EXPECT_FALSE(r.CompareTag(""));
         }},
        {"gameObject throws",
         [](Recorder& r) { EXPECT_THROW(r.gameObject(), MissingReferenceError); }},
        {"transform throws",
         [](Recorder& r) { EXPECT_THROW(r.transform(), MissingReferenceError); }},
        {"queries find nothing",
         [](Recorder& r) {
             EXPECT_EQ(r.GetComponent<Recorder>(), nullptr);
             EXPECT_TRUE(r.GetComponents<Recorder>().empty());
             EXPECT_EQ(r.GetComponentInParent<Recorder>(), nullptr);
             EXPECT_EQ(r.GetComponentInChildren<Recorder>(), nullptr);
             EXPECT_TRUE(r.GetComponentsInChildren<Recorder>().empty());
         }},
        {"routines are refused",
         [](Recorder& r) {
             EXPECT_FALSE(r.StartRoutine([]() -> Routine { co_await NextFrame{}; }()).IsRunning());
             r.StopAllRoutines();
         }},
        {"switching and destroying do nothing",
         [](Recorder& r) {
             r.SetEnabled(false);
             EXPECT_FALSE(r.isActiveAndEnabled());
             // The unique_ptr still owns the component, so a Destroy that really freed it would
             // lead to a second delete at the end of the test.
             GameObject::Destroy(&r);
             GameObject::DestroyImmediate(&r);
         }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.label);
        u.use(*loose);
    }
    // A full frame gives any callback or deferred destroy left over from the uses above its chance
    // to run.
    host.Step();
    EXPECT_TRUE(EngineTest::Journal::Lines().empty()) << "it never got a callback";
}

}  // namespace
