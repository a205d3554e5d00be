// The scene handler over fixture piece scenes: pieces chained end to start,
// the start offset, resets and kept positions, orientation, the scenario
// callbacks one frame later, and unloading by scenario.
#include "../GameplayTestSupport.h"
#include "PackagedPaths.h"
#include "gameplay/flow/SceneHandler.h"
#include "gameplay/flow/SceneHelper.h"
#include "gameplay/flow/SceneRoot.h"
#include "platform/engine/SceneManager.h"

#include <string>
#include <vector>

namespace {

using Engine::SceneManager;
using Engine::Vector3;
using ZBGameplay::SceneHandler;
using ZBGameplay::SceneHelper;
using ZBGameplay::SceneRoot;

// The expression is copied into v_ first, so a call passed as actual runs once rather than once
// per axis, and #actual prints its text when an axis is off. The do/while wrapper makes the macro
// a single statement that needs its semicolon. The 1e-4 tolerance absorbs float rounding, which
// matters once pieces are rotated.
#define EXPECT_VEC(actual, ex, ey, ez)            \
    do {                                          \
        const Vector3 v_ = (actual);              \
        EXPECT_NEAR(v_.x, (ex), 1e-4) << #actual; \
        EXPECT_NEAR(v_.y, (ey), 1e-4) << #actual; \
        EXPECT_NEAR(v_.z, (ez), 1e-4) << #actual; \
    } while (false)

// Pieces (tests/fixtures/gameplay/Scenes): PieceLong starts at its origin and
// ends 20 ahead; PieceBehind starts 5 behind its origin and ends 10 ahead;
// PieceTurn ends 8 ahead facing +x; Scenery has no root.
class SceneHandlerTest : public GameplayTest::GameplayFixture {
protected:
    // The base fixture is set up before the handler is asked for. A failed ASSERT here is fatal in
    // SetUp, so googletest skips the test body and no test runs with a null handler.
    void SetUp() override {
        GameplayFixture::SetUp();
        handler = SceneHandler::Instance();
        ASSERT_NE(handler, nullptr);
    }

    // Uses EXPECT because ASSERT macros return void and cannot be used in a function with a
    // result. An empty scenario gives nullptr, which callers must check before use; with several
    // roots the test is marked failed but the front one is still returned.
    SceneRoot* OnlyRoot(const std::string& key) {
        const auto roots = handler->GetAllRootsForScenario(key);
        EXPECT_EQ(roots.size(), 1u) << key;
        return roots.empty() ? nullptr : roots.front();
    }

    SceneHandler* handler = nullptr;
};

// The start offset is added in front of each piece, not just the first. The reset piece starts at
// 0 + 1 = 1 and ends at 1 + 20 = 21; the second starts at 21 + 1 = 22. The recorded last start is
// the attachment point before the offset, hence 21 and not 22.
TEST_F(SceneHandlerTest, ConsecutiveScenariosChainWithTheStartOffset) {
    handler->SetSceneStartOffset({0, 0, 1});
    handler->LoadScenario("l0s0", "PieceLong", {}, true);
    frames.Step();
    SceneRoot* first = OnlyRoot("l0s0");
    ASSERT_NE(first, nullptr);
    EXPECT_VEC(first->transform().position(), 0, 0, 1);
    EXPECT_VEC(handler->PositionForNextRoot(), 0, 0, 21);

    handler->LoadScenario("l0s1", "PieceLong");
    frames.Step();
    SceneRoot* second = OnlyRoot("l0s1");
    ASSERT_NE(second, nullptr);
    EXPECT_VEC(second->transform().position(), 0, 0, 22);
    EXPECT_VEC(handler->LastScenarioStartlPosition(), 0, 0, 21);
}

// The first piece only moves the attachment point to 10 + 20 = 30, so that a reset which did
// nothing would start the next piece at 40 instead of 10. With keepSamePos the piece starts from
// the recorded last start, 0, plus the offset of 10. The recorded value stays 0 because the offset
// is not part of it.
TEST_F(SceneHandlerTest, AResetStartsAtTheOffsetAndKeepSamePosStartsThereAgain) {
    handler->SetSceneStartOffset({0, 0, 10});
    handler->LoadScenario("l1s0", "PieceLong");  // moves the attachment point on
    frames.Step();
    handler->LoadScenario("l2s0", "PieceLong", {}, true);
    frames.Step();
    SceneRoot* reset = OnlyRoot("l2s0");
    ASSERT_NE(reset, nullptr);
    EXPECT_VEC(reset->transform().position() + reset->StartPoint(), 0, 0, 10);

    // keepSamePos wins over resetPosition and leaves the last start alone.
    handler->LoadScenario("l2s1", "PieceLong", {}, true, true);
    frames.Step();
    SceneRoot* kept = OnlyRoot("l2s1");
    ASSERT_NE(kept, nullptr);
    EXPECT_VEC(kept->transform().position() + kept->StartPoint(), 0, 0, 10);
    EXPECT_VEC(handler->LastScenarioStartlPosition(), 0, 0, 0);
}

// What is matched to the attachment point is the piece's start, not its origin. With the start at
// -5 the origin moves to 0 + 5 = 5, and the end follows at 5 + 10 = 15.
TEST_F(SceneHandlerTest, APieceStartingBehindItsOriginIsPlacedAheadOfTheAttachmentPoint) {
    handler->LoadScenario("l0s0", "PieceBehind", {}, true);
    frames.Step();
    SceneRoot* root = OnlyRoot("l0s0");
    ASSERT_NE(root, nullptr);
    EXPECT_VEC(root->transform().position(), 0, 0, 5);
    EXPECT_VEC(root->transform().position() + root->StartPoint(), 0, 0, 0);
    EXPECT_VEC(handler->PositionForNextRoot(), 0, 0, 15);
}

// StartPoint() follows the piece's rotation: after the turn to +x it is (-5, 0, 0), so the origin
// goes to (0, 0, 8) + (5, 0, 0) = (5, 0, 8). The end, 10 ahead along +x, gives (15, 0, 8).
// Rotating after placing would put the start in the wrong spot.
TEST_F(SceneHandlerTest, WithOrientationAPieceFacesThePreviousEndDirection) {
    handler->SetUseOrientation(true);
    handler->LoadScenario("l0s0", std::vector<std::string>{"PieceTurn", "PieceBehind"}, {}, true);
    frames.Step();
    const auto roots = handler->GetAllRootsForScenario("l0s0");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_VEC(roots[0]->transform().forward(), 0, 0, 1);
    EXPECT_VEC(handler->OrientationForNextRoot(), 1, 0, 0);
    // Turned to +x; its start 5 behind lands on the turn's end (0, 0, 8).
    EXPECT_VEC(roots[1]->transform().forward(), 1, 0, 0);
    EXPECT_VEC(roots[1]->transform().position(), 5, 0, 8);
    EXPECT_VEC(roots[1]->transform().position() + roots[1]->StartPoint(), 0, 0, 8);
    EXPECT_VEC(handler->PositionForNextRoot(), 15, 0, 8);
}

// The root count is taken inside the callback, because a count taken after the frame could not
// tell whether registration came before or after the call. The second frame shows that the
// callback is used once.
TEST_F(SceneHandlerTest, TheScenarioCallbackRunsOneFrameLaterWithItsRootsInPlace) {
    int calls = 0;
    std::size_t rootsThen = 0;
    handler->LoadScenario("l0s0", std::vector<std::string>{"PieceLong", "PieceBehind"}, [&] {
        ++calls;
        rootsThen = handler->GetAllRootsForScenario("l0s0").size();
    });
    EXPECT_EQ(calls, 0);
    frames.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rootsThen, 2u);
    frames.Step();
    EXPECT_EQ(calls, 1);
    // No callback: nothing to call.
    handler->LoadScenario("l0s1", "Scenery");
    frames.Step();
    EXPECT_TRUE(SceneManager::IsLoaded("Scenery"));
}

// The root is held in a Ref because it is destroyed during the test: the Ref then tests false,
// where a raw pointer would dangle. The attachment point is saved beforehand to show that
// unloading does not rewind it.
TEST_F(SceneHandlerTest, UnloadingDestroysTheRootsAndUnloadsTheScenes) {
    handler->LoadScenario("l0s0", std::vector<std::string>{"PieceLong", "Scenery"}, {}, true);
    frames.Step();
    Engine::Ref<SceneRoot> root(OnlyRoot("l0s0"));
    const Vector3 next = handler->PositionForNextRoot();
    int calls = 0;
    handler->UnloadScenario("l0s0", [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    frames.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root);
    EXPECT_FALSE(SceneManager::IsLoaded("PieceLong"));
    EXPECT_FALSE(SceneManager::IsLoaded("Scenery"));
    EXPECT_TRUE(handler->GetAllRootsForScenario("l0s0").empty());
    EXPECT_TRUE(handler->GetSceneNamesForScenario("l0s0").empty());
    // Unloading leaves the attachment point alone.
    EXPECT_VEC(handler->PositionForNextRoot(), next.x, next.y, next.z);
}

// Scenery has no SceneRoot, so unloading has to go by the scenario's scenes and not by its roots.
// A key that was never loaded gives an empty list.
TEST_F(SceneHandlerTest, AScenarioWithoutRootsStillUnloadsItsScenes) {
    handler->LoadScenario("l0s0", "Scenery");
    frames.Step();
    ASSERT_TRUE(SceneManager::IsLoaded("Scenery"));
    EXPECT_TRUE(handler->GetAllRootsForScenario("l0s0").empty());
    handler->UnloadScenario("l0s0");
    frames.Step();
    EXPECT_FALSE(SceneManager::IsLoaded("Scenery"));
    EXPECT_TRUE(handler->GetAllRootsForScenario("never generated").empty());
}

// Both loads are requested before a frame runs, so the two roots wake in the same frame and each
// must still find its own key. The second origin is 20 + 5 = 25: the end of PieceLong plus the 5
// that PieceBehind starts behind its origin.
TEST_F(SceneHandlerTest, ScenariosGeneratedInOneFrameKeepTheirOwnRoots) {
    handler->LoadScenario("l0s0", "PieceLong", {}, true);
    handler->LoadScenario("l0s1", "PieceBehind");
    frames.Step();
    SceneRoot* first = OnlyRoot("l0s0");
    SceneRoot* second = OnlyRoot("l0s1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), "PieceLong");
    EXPECT_EQ(second->name(), "PieceBehind");
    // They chain in the order they woke up.
    EXPECT_VEC(second->transform().position(), 0, 0, 25);

    handler->UnloadScenario("l0s0");
    frames.Step();
    EXPECT_FALSE(SceneManager::IsLoaded("PieceLong"));
    EXPECT_TRUE(SceneManager::IsLoaded("PieceBehind"));
    EXPECT_EQ(OnlyRoot("l0s1"), second);
}

// Two loaded scenes share one name here, so unloading by name could take the wrong copy. The Scene
// handle of the second copy is kept and compared, since a name lookup alone would succeed for
// either of them.
TEST_F(SceneHandlerTest, TheSameSceneInTwoScenariosGoesWithItsOwnScenario) {
    handler->LoadScenario("l0s0", "PieceLong", {}, true);
    handler->LoadScenario("l1s0", "PieceLong");
    frames.Step();
    SceneRoot* second = OnlyRoot("l1s0");
    ASSERT_NE(second, nullptr);
    const Engine::Scene secondScene = second->gameObject().scene();
    handler->UnloadScenario("l0s0");
    frames.Step();
    EXPECT_TRUE(secondScene.isLoaded());
    EXPECT_EQ(SceneManager::GetSceneByName("PieceLong"), secondScene);
    EXPECT_EQ(OnlyRoot("l1s0"), second);
}

// The unload is requested before the frame in which the load completes. Had the root been placed,
// the attachment point would stand at 20 instead of 0.
TEST_F(SceneHandlerTest, AScenarioUnloadedWhileLoadingGoesOnceItHasLoaded) {
    handler->LoadScenario("l0s0", "PieceLong", {}, true);
    handler->UnloadScenario("l0s0");
    frames.Step();
    frames.Step();
    EXPECT_FALSE(SceneManager::IsLoaded("PieceLong"));
    EXPECT_TRUE(handler->GetAllRootsForScenario("l0s0").empty());
    // Its root was neither placed nor registered.
    EXPECT_VEC(handler->PositionForNextRoot(), 0, 0, 0);
}

// Two scenarios with three scenes between them lead to one callback, not one per scenario or
// scene.
TEST_F(SceneHandlerTest, UnloadAllEmptiesEveryScenario) {
    handler->LoadScenario("l0s0", "PieceLong", {}, true);
    handler->LoadScenario("l0s1", std::vector<std::string>{"PieceBehind", "Scenery"});
    frames.Step();
    int calls = 0;
    handler->UnloadAll([&] { ++calls; });
    frames.Step();
    EXPECT_EQ(calls, 1);
    for (const char* name : {"PieceLong", "PieceBehind", "Scenery"})
        EXPECT_FALSE(SceneManager::IsLoaded(name)) << name;
    EXPECT_TRUE(handler->GetAllRootsForScenario("l0s1").empty());
}

// A plain TEST rather than the fixture, whose SetUp creates the handler through Instance(). It
// therefore does its own reset, type registration and resource root. With a handler the piece
// would be moved to z = 5; without one its origin stays at 0, and waking the root must not create
// a handler, which Exist() confirms.
TEST(SceneRootAlone, WithoutAHandlerAPieceStaysWhereItsFilePutIt) {
    Engine::HeadlessHost::Reset();
    ZBGameplay::RegisterGameplayTypes();
    Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
    Engine::HeadlessHost frames{0.25};
    SceneManager::LoadScene("PieceBehind");
    frames.Step();
    auto* root = Engine::GameObject::FindObjectOfType<SceneRoot>();
    ASSERT_NE(root, nullptr);
    EXPECT_VEC(root->transform().position(), 0, 0, 0);
    EXPECT_FALSE(SceneHandler::Exist());
    Engine::HeadlessHost::Reset();
    Platform::Resources::Reset();
}

// Failure is reported through the return value: an unknown scene cannot be loaded, and a scene
// that is not loaded cannot be unloaded.
TEST_F(SceneHandlerTest, SceneHelperLoadsTestsAndUnloadsByName) {
    EXPECT_TRUE(SceneHelper::IsSceneValid("Scenery"));
    EXPECT_FALSE(SceneHelper::IsSceneValid("NoSuchScene"));
    EXPECT_FALSE(SceneHelper::LoadSceneByName("NoSuchScene", Engine::LoadSceneMode::Additive));
    EXPECT_FALSE(SceneHelper::UnloadScene("Scenery"));
    EXPECT_TRUE(SceneHelper::LoadSceneByName("Scenery", Engine::LoadSceneMode::Additive));
    EXPECT_TRUE(SceneHelper::LoadSceneByName("PieceLong", Engine::LoadSceneMode::Additive));
    frames.Step();
    ASSERT_TRUE(SceneManager::IsLoaded("Scenery"));

    // Reloading the active scene replaces everything else.
    ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("Scenery")));
    // The handle is kept because the reloaded scene has the same name; only a different handle
    // proves that it was loaded anew and not left as it was.
    const Engine::Scene before = SceneManager::GetActiveScene();
    SceneHelper::ReloadScene();
    frames.Step();
    EXPECT_TRUE(SceneManager::IsLoaded("Scenery"));
    EXPECT_NE(SceneManager::GetSceneByName("Scenery"), before);
    EXPECT_FALSE(SceneManager::IsLoaded("PieceLong"));

    EXPECT_TRUE(SceneHelper::UnloadScene("Scenery"));
    frames.Step();
    EXPECT_FALSE(SceneManager::IsLoaded("Scenery"));
}

}  // namespace
