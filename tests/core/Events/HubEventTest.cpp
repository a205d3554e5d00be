/*
 * Checks HubEvent, a list of subscribers called in order by Raise, and the static hubs built from
 * it. Scripted and seeded tests compare who is called with a known list; others change the list
 * from inside a raise or from several threads. The last part subscribes a recorder to the static
 * hubs and checks that each Send method reaches its own event alone. Single-threaded handlers
 * mostly report through the shared g_calls, which the fixture empties before each test, so
 * expectations read as an ordered transcript such as "a:5", "b:5".
 */
#include "../StartupTestSupport.h"

#include "core/Events/HubEvent.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <thread>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::HubEvent;
using ZBCore::Events::SubscriberId;
using ZBCore::Events::UIEvents;
using ZBGameCore::Events::GameCoreEvents;
using ZBGameCore::Events::ZBLoadEvents;

namespace {

// Has no lock, so handlers that may run on another thread must not write to it; the threaded tests
// below use empty handlers or an atomic counter.
std::vector<std::string> g_calls;

struct Listener {
    std::string name;
    void Heard(int x) { g_calls.push_back(name + ":" + std::to_string(x)); }
};

// Adds nothing of its own: it exists so that a pointer to a derived object can be paired with a
// method of its base class.
struct DerivedListener : Listener {};

void FreeHeard(int x) {
    g_calls.push_back("free:" + std::to_string(x));
}

class HubEventTest : public CoreTest::StartupFixture {
protected:
    // The base set-up runs first, so that clearing also drops anything recorded while it ran.
    void SetUp() override {
        StartupFixture::SetUp();
        g_calls.clear();
    }
};

// One script of subscribe (+name) and unsubscribe (-name) steps, then a raise.
struct SubscriptionCase {
    const char* title;
    std::vector<std::string> steps;
    // What g_calls must hold after Raise(5), in call order.
    std::vector<std::string> heard;
};

void PrintTo(const SubscriptionCase& c, std::ostream* os) {
    *os << c.title;
}

class HubSubscriptionTest : public HubEventTest,
                            public ::testing::WithParamInterface<SubscriptionCase> {};

TEST_P(HubSubscriptionTest, RaisesWhatTheScriptLeft) {
    Listener a{"a"};
    Listener b{"b"};
    HubEvent<int> hub;
    for (const std::string& step : GetParam().steps) {
        // The second character picks the listener and the first the action. Anything but 'a' means
        // b, and anything but '+' unsubscribes, so a mistyped step is not reported.
        Listener* who = step[1] == 'a' ? &a : &b;
        if (step[0] == '+')
            hub.Subscribe(who, &Listener::Heard);
        else
            hub.Unsubscribe(who, &Listener::Heard);
    }
    hub.Raise(5);
    EXPECT_THAT(g_calls, ElementsAreArray(GetParam().heard));
}

// Take "+a", "+b", "+a", "-a": the list grows to a, b, a and loses its last a, leaving a, b, which
// gives "a:5", "b:5". Removing the first a instead would give "b:5", "a:5", so the order in the
// result shows which one went.
INSTANTIATE_TEST_SUITE_P(
    Scripts, HubSubscriptionTest,
    ::testing::Values(
        SubscriptionCase{"none", {}, {}},
        SubscriptionCase{"in subscription order", {"+b", "+a"}, {"b:5", "a:5"}},
        SubscriptionCase{"the same subscriber twice is called twice", {"+a", "+a"}, {"a:5", "a:5"}},
        SubscriptionCase{
            "unsubscribe removes the last occurrence", {"+a", "+b", "+a", "-a"}, {"a:5", "b:5"}},
        SubscriptionCase{"unsubscribing twice removes both", {"+a", "+a", "-a", "-a"}, {}},
        SubscriptionCase{"unsubscribing what is not there changes nothing", {"+b", "-a"}, {"b:5"}},
        SubscriptionCase{
            "another object's handler is another subscriber", {"+a", "+b", "-b"}, {"a:5"}}));

TEST_F(HubEventTest, SubscribersAddedDuringARaiseWaitForTheNextOne) {
    HubEvent<int> hub;
    Listener late{"late"};
    // Subscribes to the hub that is calling it, so each run adds another `late`.
    hub.Subscribe(SubscriberId::Key(this), [&](int x) {
        g_calls.push_back("first:" + std::to_string(x));
        hub.Subscribe(&late, &Listener::Heard);
    });
    hub.Raise(1);
    EXPECT_THAT(g_calls, ElementsAre("first:1"));
    g_calls.clear();
    // Without this the second raise would run the lambda again, recording "first:2" and adding
    // `late` a second time.
    hub.Unsubscribe(SubscriberId::Key(this));
    hub.Raise(2);
    EXPECT_THAT(g_calls, ElementsAre("late:2"));
}

// The remover has to subscribe first: its turn then comes before that of `second`, so the removal
// is already done when `second` is due. The raise still calls it, since it goes by the subscribers
// it started with, and the empty count shows that the removals did take effect.
TEST_F(HubEventTest, ASubscriberRemovedDuringARaiseIsStillCalledThatTime) {
    HubEvent<int> hub;
    Listener second{"second"};
    // The first removes itself and the second; both calls of this raise still happen.
    hub.Subscribe(SubscriberId::Key(this), [&](int x) {
        g_calls.push_back("first:" + std::to_string(x));
        hub.Unsubscribe(SubscriberId::Key(this));
        hub.Unsubscribe(&second, &Listener::Heard);
    });
    hub.Subscribe(&second, &Listener::Heard);
    hub.Raise(1);
    EXPECT_THAT(g_calls, ElementsAre("first:1", "second:1"));
    EXPECT_EQ(hub.Count(), 0u);
    g_calls.clear();
    hub.Raise(2);
    EXPECT_THAT(g_calls, IsEmpty());
}

TEST_F(HubEventTest, AThrowingSubscriberStopsTheRestAndReachesTheCaller) {
    HubEvent<> hub;
    // The tags 1, 2 and 3 make three identities out of the one address.
    hub.Subscribe(SubscriberId::Key(this, 1), [] { g_calls.push_back("before"); });
    hub.Subscribe(SubscriberId::Key(this, 2), [] { throw std::runtime_error("boom"); });
    hub.Subscribe(SubscriberId::Key(this, 3), [] { g_calls.push_back("after"); });
    // The exception passes through Raise to the caller: "before" has run, the second handler
    // throws, and "after" is never reached.
    EXPECT_THROW(hub.Raise(), std::runtime_error);
    EXPECT_THAT(g_calls, ElementsAre("before"));
}

// The address of `derived` serves both as a method target and as a key, yet each identity counts
// once, so the kind of identity matters as well as the address. Unsubscribe returns whether it
// found something, hence true and then false for the free function. The two left are called in the
// order they subscribed.
TEST_F(HubEventTest, IdentitiesTellMethodsFunctionsAndKeysApart) {
    HubEvent<int> hub;
    DerivedListener derived;
    derived.name = "derived";
    hub.Subscribe(&derived, &Listener::Heard);  // a base-class method of a derived object
    hub.Subscribe(&FreeHeard);
    hub.Subscribe(SubscriberId::Key(&derived), [](int) { g_calls.push_back("key"); });
    EXPECT_EQ(hub.Count(SubscriberId::Method(&derived, &Listener::Heard)), 1u);
    EXPECT_EQ(hub.Count(SubscriberId::Function(&FreeHeard)), 1u);
    EXPECT_EQ(hub.Count(SubscriberId::Key(&derived)), 1u);
    EXPECT_EQ(hub.Count(SubscriberId::Key(&derived, 1)), 0u) << "the tag is part of a key";

    EXPECT_TRUE(hub.Unsubscribe(&FreeHeard));
    EXPECT_FALSE(hub.Unsubscribe(&FreeHeard));
    hub.Raise(3);
    EXPECT_THAT(g_calls, ElementsAre("derived:3", "key"));
}

// Seeded runs of subscribing, unsubscribing and raising, against a plain
// list of who subscribed: the hub closes its list up now and then, and each
// raise must still call exactly those left, in subscription order, each as
// often as it subscribed, and each unsubscribe take the last of its identity.
TEST_F(HubEventTest, AnyMixOfComingAndGoingMatchesAPlainList) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // The standard fixes the output of mt19937, and the steps are drawn with % instead of a
        // library distribution, so a seed named in a failure replays the same steps on any
        // platform.
        std::mt19937 random(seed);
        HubEvent<> hub;
        std::vector<int> expected;  // the key of each subscription, in order
        std::vector<int> heard;
        // Only the addresses are used, as identities; the values are never read, so they need no
        // initial value.
        int keys[40];
        for (int op = 0; op < 4000; ++op) {
            // Of the ten values, 0 to 4 subscribe, 5 to 8 unsubscribe and 9 raises. Joining is
            // thus likelier than leaving, and with only 40 keys over 4000 steps the same key is
            // often subscribed more than once.
            const unsigned what = random() % 10;
            const int k = static_cast<int>(random() % 40);
            const SubscriberId id = SubscriberId::Key(&keys[k]);
            if (what < 5) {
                hub.Subscribe(id, [&heard, k] { heard.push_back(k); });
                expected.push_back(k);
            } else if (what < 9) {
                // Searches from the back to find the latest subscription of k. If there is none,
                // Unsubscribe must return false and the list stays as it is.
                const auto last = std::find(expected.rbegin(), expected.rend(), k);
                ASSERT_EQ(hub.Unsubscribe(id), last != expected.rend()) << "seed " << seed;
                // The base() of a reverse iterator points one past its element, so it is advanced
                // once first. With {3, 7, 3} and k = 3, `last` is index 2, its successor is index
                // 1, and the base of that is index 2: erasing it leaves {3, 7}.
                if (last != expected.rend()) expected.erase(std::next(last).base());
            } else {
                heard.clear();
                hub.Raise();
                ASSERT_EQ(heard, expected) << "seed " << seed << ", step " << op;
            }
            // Compared after every step, so a wrong count is caught at the step that caused it and
            // not at the next raise.
            ASSERT_EQ(hub.Count(), expected.size());
        }
    }
}

TEST_F(HubEventTest, ARaiseCallsEveryoneItStartedWithWhileMostLeave) {
    // The first subscriber removes almost everyone, so the list is closed up
    // while the raise is still going: the raise still calls them all.
    HubEvent<int> hub;
    // Filled completely before any address is taken, because a growing vector moves its elements
    // and the subscriptions refer to them by pointer.
    std::vector<Listener> listeners;
    for (int i = 0; i < 40; ++i)
        listeners.push_back({std::to_string(i)});
    // Subscribed ahead of the 40 listeners, so its removals happen before any of them has been
    // called.
    hub.Subscribe(SubscriberId::Key(this), [&](int x) {
        g_calls.push_back("first:" + std::to_string(x));
        // Stops at 39 so that the last listener stays, which lets the second raise show that a
        // survivor keeps its place in the list.
        for (std::size_t i = 0; i < 39; ++i)
            hub.Unsubscribe(&listeners[i], &Listener::Heard);
        // Uses tag 1 to stay apart from the running subscriber, which is removed later under the
        // same address without a tag.
        hub.Subscribe(SubscriberId::Key(this, 1),
                      [](int y) { g_calls.push_back("late:" + std::to_string(y)); });
    });
    for (Listener& l : listeners)
        hub.Subscribe(&l, &Listener::Heard);
    hub.Raise(1);
    // One call from the first subscriber and one from each of the 40 listeners. The "late"
    // handler, added during this raise, is not among them.
    ASSERT_EQ(g_calls.size(), 41u);
    EXPECT_EQ(g_calls.front(), "first:1");
    EXPECT_EQ(g_calls.back(), "39:1");
    g_calls.clear();
    hub.Unsubscribe(SubscriberId::Key(this));
    hub.Raise(2);
    // "39" was subscribed before "late" and still comes first after the other entries are gone.
    EXPECT_THAT(g_calls, ElementsAre("39:2", "late:2"));
}

// Each subscription has its own identity, made of the thread's key address and the tag i, and none
// is removed, so the count must be 8 * 200 = 1600. An entry lost between two threads would make it
// smaller.
TEST_F(HubEventTest, SubscriptionsFromManyThreadsAllArrive) {
    HubEvent<> hub;
    constexpr int THREADS = 8;
    constexpr int EACH = 200;
    std::vector<std::thread> threads;
    // Sized up front: the threads take addresses of its elements, which must not move while they
    // run.
    std::vector<int> keys(THREADS);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&hub, &keys, t] {
            for (int i = 0; i < EACH; ++i)
                hub.Subscribe(SubscriberId::Key(&keys[t], static_cast<std::uintptr_t>(i)), [] {});
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(hub.Count(), static_cast<std::size_t>(THREADS * EACH));
}

// Each thread removes only identities it added itself, so its Unsubscribe must succeed whatever
// the others do. The number of calls depends on timing and is not checked; what must hold is the
// final count.
TEST_F(HubEventTest, ThreadsComingAndGoingBesideRaisesLeaveTheCountRight) {
    HubEvent<> hub;
    constexpr int THREADS = 6;
    constexpr int EACH = 300;
    std::atomic<bool> done{false};
    // Atomic because the handlers run on the raising thread while others subscribe. It is declared
    // before the threads and they are joined before it goes out of scope, so no handler outlives
    // it.
    std::atomic<long> calls{0};
    std::thread raiser([&] {
        while (!done)
            hub.Raise();
    });
    std::vector<std::thread> threads;
    std::vector<int> keys(THREADS);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&hub, &keys, &calls, t] {
            for (int i = 0; i < EACH; ++i) {
                const auto id = SubscriberId::Key(&keys[static_cast<std::size_t>(t)],
                                                  static_cast<std::uintptr_t>(i));
                hub.Subscribe(id, [&calls] { ++calls; });
                // Keeps every third subscription: i = 0, 3, ..., 297 makes 100 per thread and 600
                // in all. EACH has to be a multiple of 3 for the division in the final check to be
                // exact.
                if (i % 3 != 0) {
                    EXPECT_TRUE(hub.Unsubscribe(id));
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // Set only after the other threads are joined, so raises go on beside them to the end. The
    // raiser is joined before the count is read.
    done = true;
    raiser.join();
    EXPECT_EQ(hub.Count(), static_cast<std::size_t>(THREADS * EACH / 3));
}

// Each Send method raises its own event with its argument, and only that one.
struct SendCase {
    const char* send;
    // Wraps the Send call with its argument, so that methods taking different parameters fit one
    // table.
    std::function<void()> raise;
    std::string heard;
};

void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.send;
}

// The overloads are chosen by the hub's argument type, so an event with another type needs its
// own. The hub's own address is the identity. `name` is captured as a pointer and must outlive the
// subscription, which the string literals passed below do.
void Hear(ZBCore::Events::HubEvent<>& e, const char* name) {
    e.Subscribe(SubscriberId::Key(&e), [name] { g_calls.push_back(name); });
}
void Hear(ZBCore::Events::HubEvent<bool>& e, const char* name) {
    e.Subscribe(SubscriberId::Key(&e), [name](bool b) {
        g_calls.push_back(std::string(name) + (b ? "(true)" : "(false)"));
    });
}
void Hear(ZBCore::Events::HubEvent<int>& e, const char* name) {
    e.Subscribe(SubscriberId::Key(&e), [name](int x) {
        g_calls.push_back(std::string(name) + "(" + std::to_string(x) + ")");
    });
}
// Tests the pointer but never follows it, so raising with null is fine.
void Hear(ZBCore::Events::HubEvent<ZBCore::UI::PopUpBase*>& e, const char* name) {
    e.Subscribe(SubscriberId::Key(&e), [name](ZBCore::UI::PopUpBase* p) {
        g_calls.push_back(std::string(name) + (p ? "(pop-up)" : "(null)"));
    });
}

// An event missing from this list could be raised by the wrong Send method without any test
// noticing, so a new hub belongs here too. The hubs are static and must be empty beforehand: a
// recorder left from an earlier test would write each call twice.
void HearEveryHub() {
    Hear(CoreEvents::SystemBackPressed, "SystemBackPressed");
    Hear(CoreEvents::PopupShown, "PopupShown");
    Hear(CoreEvents::PopupClosed, "PopupClosed");
    Hear(CoreEvents::highPriorityOnApplicationPause, "highPriorityOnApplicationPause");
    Hear(CoreEvents::lowPriorityOnApplicationPause, "lowPriorityOnApplicationPause");
    Hear(CoreEvents::highPriorityOnApplicationQuit, "highPriorityOnApplicationQuit");
    Hear(CoreEvents::lowPriorityOnApplicationQuit, "lowPriorityOnApplicationQuit");
    Hear(CoreEvents::newPlayRecorded, "newPlayRecorded");
    Hear(CoreEvents::OnIDFACompleted, "OnIDFACompleted");
    Hear(UIEvents::PopUpShown, "PopUpShown");
    Hear(UIEvents::PopUpClosed, "PopUpClosed");
    Hear(GameCoreEvents::LevelCompleted, "LevelCompleted");
    Hear(ZBLoadEvents::LoadScreenClosedEvent, "LoadScreenClosedEvent");
}

class HubSendTest : public HubEventTest, public ::testing::WithParamInterface<SendCase> {};

// Expecting exactly one entry checks two things at once: the right event was raised with its
// argument, and none of the other hubs was.
TEST_P(HubSendTest, RaisesOnlyItsEvent) {
    HearEveryHub();
    GetParam().raise();
    EXPECT_THAT(g_calls, ElementsAre(GetParam().heard));
}

// The lambdas run only inside the test body, after the recorders have subscribed. PopupShown of
// CoreEvents and PopUpShown of UIEvents differ by one capital and in their argument, a pointer
// against a number, so the recorded text "PopupShown(null)" or "PopUpShown(2)" tells them apart.
INSTANTIATE_TEST_SUITE_P(
    CoreHubs, HubSendTest,
    ::testing::Values(
        SendCase{"SendSystemBackPressedEvent", [] { CoreEvents::SendSystemBackPressedEvent(); },
                 "SystemBackPressed"},
        SendCase{"SendPopupShownEvent", [] { CoreEvents::SendPopupShownEvent(nullptr); },
                 "PopupShown(null)"},
        SendCase{"SendPopupClosedEvent", [] { CoreEvents::SendPopupClosedEvent(nullptr); },
                 "PopupClosed(null)"},
        SendCase{"SendHighPriorityOnApplicationPauseEvent",
                 [] { CoreEvents::SendHighPriorityOnApplicationPauseEvent(true); },
                 "highPriorityOnApplicationPause(true)"},
        SendCase{"SendLowPriorityOnApplicationPauseEvent",
                 [] { CoreEvents::SendLowPriorityOnApplicationPauseEvent(false); },
                 "lowPriorityOnApplicationPause(false)"},
        SendCase{"SendHighPriorityOnApplicationQuitEvent",
                 [] { CoreEvents::SendHighPriorityOnApplicationQuitEvent(); },
                 "highPriorityOnApplicationQuit"},
        SendCase{"SendLowPriorityOnApplicationQuitEvent",
                 [] { CoreEvents::SendLowPriorityOnApplicationQuitEvent(); },
                 "lowPriorityOnApplicationQuit"},
        SendCase{"SendNewPlayRecordedEvent", [] { CoreEvents::SendNewPlayRecordedEvent(); },
                 "newPlayRecorded"},
        SendCase{"SendOnIDFACompleted", [] { CoreEvents::SendOnIDFACompleted(); },
                 "OnIDFACompleted"},
        SendCase{"SendPopUpShownEvent", [] { UIEvents::SendPopUpShownEvent(2); }, "PopUpShown(2)"},
        SendCase{"SendPopUpClosedEvent", [] { UIEvents::SendPopUpClosedEvent(0); },
                 "PopUpClosed(0)"},
        SendCase{"SendLevelCompletedEvent", [] { GameCoreEvents::SendLevelCompletedEvent(); },
                 "LevelCompleted"},
        SendCase{"SendLoadScreenClosedEvent", [] { ZBLoadEvents::SendLoadScreenClosedEvent(); },
                 "LoadScreenClosedEvent"}));

// Sends one event from each of the four classes after its Reset. With the recorders still
// subscribed, g_calls would hold four entries.
TEST_F(HubEventTest, HubResetDropsEverySubscriber) {
    HearEveryHub();
    CoreEvents::Reset();
    UIEvents::Reset();
    GameCoreEvents::Reset();
    ZBLoadEvents::Reset();
    CoreEvents::SendOnIDFACompleted();
    UIEvents::SendPopUpShownEvent(1);
    GameCoreEvents::SendLevelCompletedEvent();
    ZBLoadEvents::SendLoadScreenClosedEvent();
    EXPECT_THAT(g_calls, IsEmpty());
}

}  // namespace
