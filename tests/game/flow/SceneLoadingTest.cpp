// The level-scene loader (unload first, then load; a failed load lets the loading screen go)
// and the fade pop-up (its two halves, its end, and the back key).

#include "game/flow/GameFlowTestSupport.h"

#include "core/Events/CoreEvents.h"
#include "core/GameCore/GameCoreInterface.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/GameCore/ZBLoadManager.h"
#include "core/UI/PopUpBase.h"
#include "game/flow/FakeSplashScreen.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PopUpTransition.h"
#include "platform/ui/CanvasGroup.h"
#include "core/Ziroduzi/GameCoreAccess.h"

#include <gmock/gmock.h>

namespace {

using GameFlowTest::Level;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneLoadingTest : public GameFlowTest::GameFlowFixture {
protected:
    void Load(const std::string& scene) {
        // The callback keeps its own copy of the scene name because it runs in a later frame, when
        // the argument may be gone.
        GameSceneManager::Instance()->LoadScene(
            scene, [this, scene] { journal.push_back("done " + scene); });
    }
};

TEST_F(SceneLoadingTest, TheFirstLoadUnloadsNothingAndAReloadUnloadsFirst) {
    JournalFlow();
    Load("Level1Chase");
    Settle(3);
    // Nothing is unloaded for a first load, and the loaded event comes before the caller's
    // callback.
    EXPECT_THAT(journal, ElementsAre("loaded Level1Chase", "done Level1Chase"));
    EXPECT_EQ(GameSceneManager::Instance()->currentScene().name(), "Level1Chase");

    journal.clear();
    Load("Level1Police");
    // This is checked before any frame has run: asking for a load invalidates the current scene at
    // once, so code must not rely on it while a load is under way.
    EXPECT_FALSE(GameSceneManager::Instance()->currentScene().IsValid());
    Settle(3);
    Load("Level1Police");
    Settle(3);

    EXPECT_THAT(journal,
                ElementsAre("unloaded Level1Chase", "loaded Level1Police", "done Level1Police",
                            "unloaded Level1Police", "loaded Level1Police", "done Level1Police"));
    // The wildcard stands for the scene that was open before the first load. It stays, and the
    // chase is gone.
    EXPECT_THAT(LoadedScenes(), ElementsAre(::testing::_, "Level1Police"));
}

TEST_F(SceneLoadingTest, ALaterLoadAskedBeforeTheFirstArrivedReplacesIt) {
    JournalFlow();
    Load("Level1Chase");
    // No frame runs between the two requests, so the second one arrives while the first is still
    // pending.
    Load("Level1Police");
    Settle(4);

    EXPECT_THAT(LoadedScenes(), ElementsAre(::testing::_, "Level1Police"));
    // The callback of the replaced load is never run, so a caller cannot count on its callback
    // once another load has been asked for.
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("done Level1Chase")));
    EXPECT_THAT(journal, ::testing::Contains("done Level1Police"));
}

// A level whose scene is missing: logged by name, no level event, and the splash gate lets
// the loading screen close instead of holding it for ever.
class FailedLoadTest : public SceneLoadingTest {
protected:
    void SetUp() override {
        SceneLoadingTest::SetUp();
        auto* gameCore = Engine::GameObject::Create("GameCore")
                             ->AddComponent<ZBGameCore::Interface::GameCoreInterface>();
        ASSERT_TRUE(GameplayTest::SetFields(
            *gameCore, R"({"m_loadingScreenPrefab": "Prefabs/LoadingScreen"})"));
        // The prefab field is filled in before this call, so the load manager starts with a
        // loading screen to show.
        m_load.Initialise(Engine::Ref<ZBGameCore::Interface::GameCoreInterface>(gameCore),
                          m_canvas);
        ZBCore::Ziroduzi::InitialiseGameCoreZiroduzi(&m_load);
        Platform::Log::SetSink([this](Platform::LogLevel, std::string_view,
                                      std::string_view message) { logged.emplace_back(message); });
    }
    void TearDown() override {
        // The load events are static and outlive the fixture, so they are reset before the base
        // fixture takes its own objects down.
        ZBGameCore::Events::ZBLoadEvents::Reset();
        SceneLoadingTest::TearDown();
    }

    ZBGameCore::ZBLoadManager m_load;
    std::vector<std::string> logged;
};

TEST_F(FailedLoadTest, AMissingChaseSceneIsLoggedAndTheGateLetsGo) {
    // The count is taken before the splash exists, and later counts are compared with it, so the
    // test does not depend on how many others are registered.
    const std::size_t others = m_load.registeredCount();  // the settings wait among them
    Engine::GameObject::Create("Splash")->AddComponent<FakeSplashScreen>();
    ASSERT_EQ(m_load.registeredCount(), others + 1);
    // The third argument names the chase scene, and no scene of this name exists.
    LevelManager::Instance()->SetPackagedLevels({Level("A", 1, "NoSuchChase")});
    JournalFlow();
    bool called = false;

    LevelManager::Instance()->LoadCurrentLevel([&called] { called = true; });
    Settle();

    // The caller is not told of a failure through its callback. The log names the scene instead.
    EXPECT_FALSE(called);
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("generated")));
    EXPECT_THAT(logged, ::testing::Contains(HasSubstr("'NoSuchChase' could not be loaded")));
    EXPECT_EQ(Engine::GameObject::FindObjectOfType<FakeSplashScreen>(), nullptr);
    // The count is back where it started, so the splash removed its own registration as well as
    // its object and the loading screen has nothing more to wait for from it.
    EXPECT_EQ(m_load.registeredCount(), others);
}

TEST_F(FailedLoadTest, TheGateStillOpensOnTheFirstLevelScene) {
    Engine::GameObject::Create("Splash")->AddComponent<FakeSplashScreen>();
    Settle(5);
    ASSERT_NE(Engine::GameObject::FindObjectOfType<FakeSplashScreen>(), nullptr)
        << "held while no level scene is there";
    const std::size_t held = m_load.registeredCount();
    LevelManager::Instance()->SetPackagedLevels({Level("A")});

    // The police scene opens the gate too, so the splash waits for a level scene and not for the
    // chase in particular.
    LevelManager::Instance()->LoadKeldorCopScene();
    Settle(3);

    EXPECT_EQ(Engine::GameObject::FindObjectOfType<FakeSplashScreen>(), nullptr);
    // The held count included the splash, so exactly one registration has gone.
    EXPECT_EQ(m_load.registeredCount(), held - 1);
}

class TransitionTest : public GameFlowTest::GameFlowFixture {
protected:
    PopUpTransition* Show() {
        return ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    }
    // The canvas group's alpha measures the cover: 1 hides the game completely.
    static float Cover(PopUpTransition& t) {
        return t.GetComponent<Engine::UI::CanvasGroup>()->alpha();
    }
};

TEST_F(TransitionTest, FadeInEndsFullyCoveredAndFadeOutWithoutCallbackStillRemovesIt) {
    PopUpTransition* t = Show();
    ASSERT_NE(t, nullptr);
    // The pop-up destroys itself at the end of a fade-out, which would leave the raw pointer
    // dangling. The reference turns false instead, so it is the one to ask afterwards.
    const Engine::Ref<PopUpTransition> held(t);
    bool black = false;

    t->FadeIn([&black] { black = true; });
    // The limit ends the wait if the callback never comes, and the assertion below then fails
    // instead of the test hanging.
    RunUntil([&black] { return black; }, 120);
    ASSERT_TRUE(black);
    // A few more frames show that the cover stays in place after a fade-in until someone asks for
    // the fade-out.
    Settle(5);
    EXPECT_FLOAT_EQ(Cover(*t), 1.0f);

    t->FadeOut({});
    RunUntil([&held] { return !held; }, 120);
    EXPECT_FALSE(held);
    // The pop-up must also leave the list of active ones, not merely lose its object.
    EXPECT_FALSE(ZBCore::UI::PopUpBase::IsTherePopupActive());
}

TEST_F(TransitionTest, TheBackKeyDoesNothingMidFade) {
    PopUpTransition* t = Show();
    ASSERT_NE(t, nullptr);
    const Engine::Ref<PopUpTransition> held(t);
    ASSERT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 1);
    bool black = false;
    t->FadeIn([&black] { black = true; });
    // One frame puts the fade under way, so the back key arrives in the middle of it.
    host.Step();

    ZBCore::Events::CoreEvents::SendSystemBackPressedEvent();
    RunUntil([&black] { return black; }, 120);

    // The key neither closes the pop-up nor stops the fade: the callback still comes and the
    // object is still there.
    EXPECT_TRUE(held);
    EXPECT_TRUE(black);
}

TEST_F(TransitionTest, ConfigRunsBothHalvesInOrderAndEnds) {
    PopUpTransition* t = Show();
    ASSERT_NE(t, nullptr);
    const Engine::Ref<PopUpTransition> held(t);
    std::vector<std::string> steps;

    // The first callback records whether the pop-up is still alive, because the scene change made
    // at that moment needs the cover to be there.
    t->Config([&] { steps.push_back(held ? "black" : "gone"); },
              [&] { steps.push_back("uncovered"); });
    RunUntil([&held] { return !held; }, 200);

    EXPECT_THAT(steps, ElementsAre("black", "uncovered"));
    EXPECT_FALSE(held);
}

}  // namespace
