/*
 * Follows a singleton component through its life: made on first access, adopted when a scene
 * brings one, stripped when it is a duplicate, refused while quitting, and replaced after its
 * destruction. Counter counts its Init calls in a static, so a test can tell reuse from
 * re-creation even across instances. The fixture registers the component types and zeroes that
 * count before each test. The last test uses CoroutineHelper, which is reached the same way, to
 * run a routine through a scene change.
 */
#include "../StartupTestSupport.h"

#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/MonoSingleton.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"

#include <gmock/gmock.h>

namespace CoreTest {

// The class passes itself to its base, so each singleton type gets a base class of its own and
// with it separate static state.
class Counter final : public ZBCore::Utils::MonoSingleton<Counter> {
public:
    // Serves both as the name of the created object and as the name the fixture registers the type
    // under.
    static constexpr const char* TYPE_NAME = "CoreTest.Counter";
    // Belongs to the type, not the object, so it goes on counting after an instance is destroyed.
    static inline int s_inits = 0;

protected:
    void Init() override { ++s_inits; }
};

// No TYPE_NAME: its object is named after the C++ type.
class Plain final : public ZBCore::Utils::MonoSingleton<Plain> {
protected:
    void Init() override {}
};

// Something else on the object, to see that only the component goes.
class Marker final : public Engine::Component {};

}  // namespace CoreTest

namespace {

using CoreTest::Counter;
using Engine::GameObject;
using Engine::SceneManager;
using ZBCore::Utils::CoroutineHelper;

class MonoSingletonTest : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // The static count survives from one test to the next, so it has to be cleared here for
        // the exact counts below to hold.
        Counter::s_inits = 0;
        // Both types are registered before a test loads CounterScene, whose Holder object brings a
        // Counter and a Marker.
        Engine::ComponentRegistry::Register<Counter>(Counter::TYPE_NAME);
        Engine::ComponentRegistry::Register<CoreTest::Marker>("CoreTest.Marker");
    }

    // Searches the objects instead of asking Instance, which would create one and so change what
    // is being counted.
    static int CountersAlive() {
        return static_cast<int>(GameObject::FindObjectsOfType<Counter>(true).size());
    }
};

TEST_F(MonoSingletonTest, InstanceMakesOneObjectNamedAfterTheTypeAndInitialisesItOnce) {
    // Must come before the first Instance call, which fills the slot.
    EXPECT_FALSE(Counter::Exist());
    Counter* first = Counter::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "CoreTest.Counter");
    EXPECT_TRUE(first->gameObject().IsKeptAcrossScenes());
    EXPECT_TRUE(Counter::isTemporaryInstance());
    EXPECT_EQ(Counter::Instance(), first);
    // The second access returned the same pointer and must not have run Init again.
    EXPECT_EQ(Counter::s_inits, 1);
    EXPECT_EQ(CountersAlive(), 1);

    // The name is derived from the C++ type: CoreTest::Plain becomes CoreTest.Plain, with a dot
    // for the scope operator.
    EXPECT_EQ(CoreTest::Plain::Instance()->gameObject().name(), "CoreTest.Plain");
}

TEST_F(MonoSingletonTest, ExistNeverMakesOne) {
    EXPECT_FALSE(Counter::Exist());
    // Asked twice, so that an object left behind by the first question would show up.
    EXPECT_FALSE(Counter::Exist());
    EXPECT_EQ(CountersAlive(), 0);
    EXPECT_EQ(Counter::s_inits, 0);
}

TEST_F(MonoSingletonTest, AnInstancePlacedInASceneInitialisesItselfAndIsFound) {
    SceneManager::LoadScene("CounterScene");
    host.Step();
    ASSERT_TRUE(Counter::Exist()) << "its creation took the slot";
    EXPECT_EQ(Counter::s_inits, 1);
    Counter* placed = GameObject::Find("Holder")->GetComponent<Counter>();
    // Access hands out the placed component instead of making a second one, and the count below
    // stays at 1 after it.
    EXPECT_EQ(Counter::Instance(), placed);
    EXPECT_TRUE(placed->gameObject().IsKeptAcrossScenes());
    EXPECT_EQ(Counter::s_inits, 1);
}

TEST_F(MonoSingletonTest, ALaterSceneWithAnotherInstanceLosesOnlyItsComponent) {
    // Taken before the load, so the slot is already filled when the scene brings its own Counter.
    Counter* first = Counter::Instance();
    SceneManager::LoadScene("CounterScene");
    host.Step();
    EXPECT_EQ(Counter::Instance(), first);
    EXPECT_EQ(CountersAlive(), 1);
    GameObject* holder = GameObject::Find("Holder");
    ASSERT_NE(holder, nullptr) << "the object itself stays";
    EXPECT_NE(holder->GetComponent<CoreTest::Marker>(), nullptr);
    // The duplicate is removed as a component, without its Init having run, while the Marker
    // beside it proves the object was left alone.
    EXPECT_EQ(holder->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(Counter::s_inits, 1);
}

TEST_F(MonoSingletonTest, WhileQuittingNothingIsFoundOrMade) {
    host.Quit();
    // Callers that may run during shutdown must be ready for a null instance.
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_EQ(CountersAlive(), 0);
    EXPECT_EQ(Counter::s_inits, 0);
}

TEST_F(MonoSingletonTest, ADestroyedInstanceIsReplacedByAnInitialisedOneKeptAcrossScenes) {
    Counter* first = Counter::Instance();
    // Takes effect at once, without a frame step, so Exist can be asked right after. The first
    // pointer dangles from here on and is not used again.
    GameObject::DestroyImmediate(&first->gameObject());
    EXPECT_FALSE(Counter::Exist());

    Counter* second = Counter::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Counter::s_inits, 2) << "the replacement is initialised";
    EXPECT_TRUE(second->gameObject().IsKeptAcrossScenes());

    // It survives a scene change like the first one would have.
    SceneManager::LoadScene("Empty", Engine::LoadSceneMode::Single);
    host.Step();
    EXPECT_EQ(Counter::Instance(), second);
    EXPECT_EQ(Counter::s_inits, 2);
}

// Counts before it waits, so one count falls within Run and each later frame adds one more.
Engine::Routine CountFrames(int* frames, int until) {
    while (*frames < until) {
        ++*frames;
        co_await Engine::NextFrame{};
    }
}

TEST_F(MonoSingletonTest, CoroutineHelperRunsRoutinesAcrossSceneChangesUntilStopped) {
    int frames = 0;
    CoroutineHelper* helper = CoroutineHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->gameObject().name(), "ZBCore.Utils.CoroutineHelper");
    // The limit of 100 lies far beyond the frames run here, so the routine is still alive when it
    // is stopped.
    auto handle = helper->Run(CountFrames(&frames, 100));
    EXPECT_EQ(frames, 1) << "its first step runs at once";
    SceneManager::LoadScene("Empty", Engine::LoadSceneMode::Single);
    host.RunFrames(3);
    // One count from Run plus three frames makes 4, so the scene change cost the routine no frame.
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(CoroutineHelper::Instance()->Stop(handle));
    host.RunFrames(3);
    // Three more frames would have made it 7 had the routine not been stopped.
    EXPECT_EQ(frames, 4);
}

}  // namespace
