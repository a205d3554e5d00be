/*
 * Checks how Event treats handlers tied to an owner, which may be a component or a game object, as
 * against plain ones. An owned handler must no longer be called or counted once its owner is gone,
 * even in the middle of a raise. The reverse order is covered too: an event destroyed first must
 * leave its owners usable.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Event.h"
#include "platform/engine/World.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using ::testing::ElementsAre;

namespace {

class EventTest : public EngineTest::EngineFixture {};

struct Listener : Component {
    std::vector<int> heard;
    // The handler captures a raw this, so it depends on the subscription ending together with the
    // component.
    void Listen(Event<int>& event) {
        event.Subscribe(*this, [this](int v) { heard.push_back(v); });
    }
};

// The ways an owner can go: at once, at the end of a frame, along with its object, or with the
// whole engine.
enum class Death { Immediate, DeferredThenFrame, WithItsObject, Reset };

TEST_F(EventTest, OwnedHandlerIsNeverCalledOnceItsOwnerIsDestroyed) {
    for (Death death :
         {Death::Immediate, Death::DeferredThenFrame, Death::WithItsObject, Death::Reset}) {
        SCOPED_TRACE(static_cast<int>(death));
        // The fixture resets the engine once per test, so each further round of the loop needs its
        // own reset.
        HeadlessHost::Reset();
        Event<int> event;
        std::vector<int> plain;
        event.Subscribe([&plain](int v) { plain.push_back(v); });
        GameObject* g = GameObject::Create("L");
        Listener* listener = g->AddComponent<Listener>();
        listener->Listen(event);
        event.Invoke(1);
        EXPECT_THAT(listener->heard, ElementsAre(1));
        EXPECT_EQ(event.count(), 2u);

        switch (death) {
            case Death::Immediate:
                GameObject::DestroyImmediate(listener);
                break;
            case Death::DeferredThenFrame:
                GameObject::Destroy(listener);
                event.Invoke(2);  // still alive until the end of the frame
                EXPECT_THAT(listener->heard, ElementsAre(1, 2));
                host.Step();
                break;
            case Death::WithItsObject:
                GameObject::DestroyImmediate(g);
                break;
            case Death::Reset:
                HeadlessHost::Reset();
                break;
        }
        // The component's memory is gone: ASan reports a call into it.
        EXPECT_EQ(event.count(), 1u);
        // The count was already 1 before this raise, so a dead owner is left out without an Invoke
        // having to clear it away.
        event.Invoke(3);
        EXPECT_EQ(event.count(), 1u);
        EXPECT_EQ(plain.back(), 3) << "plain handlers are untouched";
    }
}

TEST_F(EventTest, OwnerDestroyedByAnEarlierHandlerIsSkippedInTheSameRaise) {
    Event<> event;
    GameObject* g = GameObject::Create("L");
    int heard = 0;
    // This handler must come first: handlers run in the order they subscribed, and g has to be
    // gone before the raise gets to the second one.
    event.Subscribe([g] { GameObject::DestroyImmediate(g); });
    event.Subscribe(*g, [&heard] { ++heard; });
    event.Invoke();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(event.count(), 1u);
}

TEST_F(EventTest, EventGoingFirstLeavesItsOwnersAlone) {
    GameObject* g = GameObject::Create("L");
    Listener* listener = g->AddComponent<Listener>();
    {
        // Held by pointer in its own block, so the event is destroyed while its listener is still
        // alive.
        auto event = std::make_unique<Event<int>>();
        listener->Listen(*event);
        event->Invoke(5);
    }
    // The event held only a weak link: the component goes on and dies cleanly.
    EXPECT_THAT(listener->heard, ElementsAre(5));
    GameObject::DestroyImmediate(g);
}

TEST_F(EventTest, OwnedSubscriptionCanBeRemovedAndAGoneOwnerAddsNothing) {
    Event<> event;
    GameObject* g = GameObject::Create("L");
    int heard = 0;
    const auto id = event.Subscribe(*g, [&heard] { ++heard; });
    // An id of 0 means that nothing was subscribed, as the refused call at the end of this test
    // shows.
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(event.Unsubscribe(id));
    event.Invoke();
    EXPECT_EQ(heard, 0);

    // Held inside an engine call, the destroyed object's memory is still there.
    detail::World::Scope call;
    GameObject::DestroyImmediate(g);
    EXPECT_EQ(event.Subscribe(*g, [&heard] { ++heard; }), 0u);
    EXPECT_EQ(event.count(), 0u);
}

}  // namespace
