/*
 * Checks how scenes are loaded, unloaded, replaced and kept, by driving SceneManager one frame at
 * a time. A test asks for a load or unload, calls host.Step() to let it happen, then compares two
 * logs with the exact order expected: scene events collected by the fixture, and component
 * callbacks written to Journal. Requests do their work on a later frame, so checks placed before
 * the step show that nothing has changed yet. Small components defined here act from inside
 * OnCreate, OnDisable and OnDestroy, to test objects being made, switched or moved while a scene
 * is halfway through coming or going.
 */
#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps the order of the list, so an ElementsAre check on the result tests the order of the scenes
// as well as which ones are loaded.
std::vector<std::string> Names(const std::vector<Scene>& scenes) {
    std::vector<std::string> out;
    for (const Scene& s : scenes)
        out.push_back(s.name());
    return out;
}

class SceneTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The three handlers write into one list, so a test can check order across kinds of event,
        // such as an unload coming before the load that replaces it.
        SceneManager::sceneLoaded().Subscribe(
            [this](Scene s, LoadSceneMode) { events.push_back("loaded " + s.name()); });
        SceneManager::sceneUnloaded().Subscribe(
            [this](Scene s) { events.push_back("unloaded " + s.name()); });
        SceneManager::sceneLoadFailed().Subscribe(
            [this](const std::string& name, const std::string&) {
                events.push_back("failed " + name);
            });
    }

    // One line per scene event, in the order raised. Tests clear it after their preparation, so
    // that exact matches cover only the step being tested.
    std::vector<std::string> events;
};

TEST_F(SceneTest, AdditiveLoadCompletesOnALaterFrameWithReferencesSetBeforeCreation) {
    bool done = false;
    // The callback writes to locals by reference, which works because it runs inside host.Step()
    // below, while they are still in scope.
    SceneManager::LoadScene("EngineMain", LoadSceneMode::Additive, [&](Scene s, bool ok) {
        done = ok;
        EXPECT_EQ(s.name(), "EngineMain");
    });
    EXPECT_FALSE(SceneManager::IsLoaded("EngineMain")) << "never inside the call";
    EXPECT_EQ(GameObject::Find("Bootstrap"), nullptr);
    EXPECT_THAT(events, IsEmpty());

    host.Step();
    EXPECT_TRUE(done);
    EXPECT_THAT(events, ElementsAre("loaded EngineMain"));
    // "Untitled" is the scene that exists before any load; the new scene is listed after it.
    EXPECT_THAT(Names(SceneManager::GetLoadedScenes()), ElementsAre("Untitled", "EngineMain"));
    Scene scene = SceneManager::GetSceneByName("EngineMain");
    EXPECT_EQ(scene.path(), "Scenes/EngineMain");
    EXPECT_EQ(scene.rootCount(), 3u);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled")
        << "an additive load leaves the active scene";

    // Creation ran after the whole file was built, so references were already set;
    // the inactive "Level" has not been created yet.
    EXPECT_THAT(Journal::Lines(), ElementsAre("boot:OnCreate target=ui", "boot:OnEnable",
                                              "ui:OnCreate target=none", "ui:OnEnable"));
    GameObject* boot = GameObject::Find("Bootstrap");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->tag(), "Respawn");
    EXPECT_EQ(boot->scene(), scene);
    const Probe* probe = boot->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // The size must hold before the elements are indexed below, so this is an ASSERT and not an
    // EXPECT.
    ASSERT_EQ(probe->m_objects.size(), 2u);
    EXPECT_EQ(probe->m_objects[0]->name(), "Level");
    EXPECT_FALSE(probe->m_objects[0]->activeSelf());
    EXPECT_EQ(probe->m_objects[0]->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(probe->m_objects[1]->name(), "Interfaces");
    EXPECT_EQ(probe->m_popup.path, "Prefabs/Button");
    // A slash in the name walks from parent to child: "UI" is looked up under "Interfaces".
    EXPECT_EQ(GameObject::Find("Interfaces/UI")->layer(), 5);
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjectsButKeepsPersistentOnes) {
    // With no mode given, loads add to what is there: both scenes are present after one step.
    SceneManager::LoadScene("EngineMain");
    SceneManager::LoadScene("EngineExtra");
    host.Step();
    GameObject* boot = GameObject::Find("Bootstrap");
    ASSERT_NE(boot, nullptr);
    // This moves the object out of "EngineMain" into the persistent scene, which is why the unload
    // below passes it by.
    GameObject::DontDestroyOnLoad(boot);
    EXPECT_TRUE(boot->IsKeptAcrossScenes());
    EXPECT_EQ(boot->scene().name(), Scene::PERSISTENT_SCENE_NAME);
    // A child made later under a persistent object is kept too.
    GameObject* child = GameObject::Create("Child", boot);
    EXPECT_TRUE(child->IsKeptAcrossScenes());
    // A Ref turns false once its object is destroyed, so it can be tested after the unload, when a
    // raw pointer would dangle.
    Ref<GameObject> ui(GameObject::Find("Interfaces/UI"));
    // Drops the creation lines of the load, so that the journal check below sees only what the
    // unload caused.
    Journal::Clear();
    events.clear();

    EXPECT_TRUE(SceneManager::UnloadScene("EngineMain"));
    EXPECT_FALSE(SceneManager::UnloadScene("EngineMain")) << "already on its way out";
    EXPECT_TRUE(ui) << "unloading happens on the next frame";
    host.Step();
    EXPECT_THAT(events, ElementsAre("unloaded EngineMain"));
    EXPECT_FALSE(ui);
    EXPECT_FALSE(SceneManager::IsLoaded("EngineMain"));
    // "level" was never active, so it was never created and gets no OnDestroy.
    EXPECT_THAT(Journal::Lines(), ElementsAre("ui:OnDestroy"));
    EXPECT_NE(GameObject::Find("Bootstrap"), nullptr);
    EXPECT_NE(GameObject::Find("Extra"), nullptr);

    // A single load replaces every loaded scene; the persistent objects stay.
    events.clear();
    // "EngineMain" was unloaded above and is read afresh here. The old scenes go in list order
    // before the new one is announced, and the new one becomes active because no earlier scene is
    // left.
    SceneManager::LoadScene("EngineMain", LoadSceneMode::Single);
    host.Step();
    EXPECT_THAT(events,
                ElementsAre("unloaded Untitled", "unloaded EngineExtra", "loaded EngineMain"));
    EXPECT_THAT(Names(SceneManager::GetLoadedScenes()), ElementsAre("EngineMain"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "EngineMain");
    EXPECT_EQ(GameObject::Find("Extra"), nullptr);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Respawn").size(), 2u)
        << "the kept one and the new one";
}

// A scene name that must fail to load, the reason expected in the log after "could not be loaded:
// ", and the mode to ask with.
struct FailureCase {
    const char* scene;
    const char* reason;
    LoadSceneMode mode;
};

// GoogleTest finds this by argument type and prints the scene name in its messages in place of the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.scene;
}

class SceneFailureTest : public SceneTest, public ::testing::WithParamInterface<FailureCase> {};

// "EngineExtra" is loaded first so that there is something to lose. With LoadSceneMode::Single the
// file has to be found bad before the old scenes are removed, or the final list would come out
// short.
TEST_P(SceneFailureTest, BadSceneFileFailsAndChangesNothing) {
    const FailureCase& c = GetParam();
    SceneManager::LoadScene("EngineExtra");
    host.Step();
    events.clear();
    Platform::LogCapture log;
    // Both start at the opposite of the expected value, so a callback that does not run, or one
    // that reports success, fails the test.
    bool called = false, loaded = true;
    SceneManager::LoadScene(c.scene, c.mode, [&](Scene s, bool ok) {
        called = true;
        loaded = ok;
        EXPECT_FALSE(s.IsValid());
    });
    host.Step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(loaded);
    // The match is exact, so an "unloaded" line for one of the existing scenes would fail here
    // too.
    EXPECT_THAT(events, ElementsAre(std::string("failed ") + c.scene));
    EXPECT_TRUE(
        log.Contains(std::string("scene '") + c.scene + "' could not be loaded: " + c.reason));
    EXPECT_THAT(Names(SceneManager::GetLoadedScenes()), ElementsAre("Untitled", "EngineExtra"));
    EXPECT_NE(GameObject::Find("Extra"), nullptr);
}

// The two Single cases would replace every scene if they succeeded, so they show that a failed
// load leaves the old ones alone. The last name climbs out of the scene folder and is reported
// like a scene that does not exist.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, SceneFailureTest,
    ::testing::Values(FailureCase{"NoSuchScene", "no such scene file", LoadSceneMode::Additive},
                      FailureCase{"Damaged", "the file is damaged", LoadSceneMode::Single},
                      FailureCase{"NotAList", "it is not a list of objects", LoadSceneMode::Single},
                      FailureCase{"../Prefabs/Button", "no such scene file",
                                  LoadSceneMode::Additive}));

TEST_F(SceneTest, LoadAskedForWhileLoadingCompletesOnTheFollowingFrame) {
    // The request is made while the first load is still announcing itself. The name check keeps
    // the second scene's own event from asking again.
    SceneManager::sceneLoaded().Subscribe([](Scene s, LoadSceneMode) {
        if (s.name() == "EngineMain") SceneManager::LoadScene("EngineExtra");
    });
    SceneManager::LoadScene("EngineMain");
    host.Step();
    EXPECT_THAT(events, ElementsAre("loaded EngineMain"));
    host.Step();
    EXPECT_THAT(events, ElementsAre("loaded EngineMain", "loaded EngineExtra"));
}

TEST_F(SceneTest, CodeMadeObjectsJoinTheActiveScene) {
    EXPECT_TRUE(SceneManager::CanLoadScene("EngineExtra"));
    EXPECT_FALSE(SceneManager::CanLoadScene("NoSuchScene"));
    SceneManager::LoadScene("EngineExtra");
    host.Step();
    // The additive load left "Untitled" active, so a new object joins that scene even though
    // "EngineExtra" is the newest.
    GameObject* before = GameObject::Create("Before");
    EXPECT_EQ(before->scene().name(), "Untitled");
    ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("EngineExtra")));
    GameObject* after = GameObject::Create("After");
    EXPECT_EQ(after->scene().name(), "EngineExtra");
    // Reparenting moves an object into its new parent's scene.
    before->SetParent(after);
    EXPECT_EQ(before->scene().name(), "EngineExtra");

    // This unloads the active scene, so another has to take over. "Before" started in "Untitled"
    // but goes as well, because reparenting made it part of "EngineExtra".
    SceneManager::UnloadScene("EngineExtra");
    host.Step();
    EXPECT_EQ(GameObject::Find("Before"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
}

// --- what the creation callbacks of a scene see -------------------------------

// A scene singleton as game code writes it: Instance() takes the scene's own,
// or makes one; a second one removes itself.
class Screen : public Component {
public:
    // Tries the stored reference, then a search, and only then makes an object. The search matters
    // while a scene is being created: the scene's own Screen may exist before its OnCreate has
    // filled s_instance, and skipping the search would make a second one.
    static Screen& Instance() {
        if (!s_instance) s_instance = GameObject::FindObjectOfType<Screen>();
        if (!s_instance) {
            // The spare is named after the registered type and not "Screen", so a test can tell it
            // from the object in the scene file.
            GameObject* made = GameObject::Create(ComponentRegistry::NameOf<Screen>());
            s_instance = made->AddComponent<Screen>();
        }
        return *s_instance;
    }
    // Three cases: s_instance is empty and this one takes it; it already points here because
    // Instance() found this object before its OnCreate ran, and stays; or it points to another
    // Screen, and this one destroys its whole object and leaves the reference as it was.
    void OnCreate() override {
        if (s_instance && s_instance.Get() != this) {
            GameObject::Destroy(&gameObject());
            return;
        }
        s_instance = this;
    }

    // The scene file sets 7, so a reader that sees 0 got a Screen without the file's values.
    int m_value = 0;
    // Static, so it outlasts a single test; SceneBuildTest resets it before each one.
    static inline Ref<Screen> s_instance;
};

// Asks for the singleton from an object built before it.
class ScreenUser : public Component {
public:
    void OnCreate() override {
        const Screen& screen = Screen::Instance();
        Journal::Add(fmt::format("user got {} from '{}'", screen.m_value, screen.name()));
        Journal::Add(GameObject::Find("Screen") ? "Screen found" : "Screen missing");
    }
};

// Switches two later objects of its file around.
class Switcher : public Component {
public:
    // Writes down both states before changing them, which shows what the file had set at that
    // moment. Both references are used unchecked, so the scene file must fill them.
    void OnCreate() override {
        Journal::Add(fmt::format("switcher sees panel {} popup {}", m_hide->activeSelf(),
                                 m_show->activeSelf()));
        m_hide->SetActive(false);
        m_show->SetActive(true);
    }

    Ref<GameObject> m_hide, m_show;
};

class SceneBuildTest : public SceneTest {
protected:
    // Types and fields are registered before any scene is loaded, since the scene files refer to
    // components by these names and fill the fields listed here.
    void SetUp() override {
        SceneTest::SetUp();
        Screen::s_instance.Reset();
        ComponentRegistry::Register<Screen>("Test.Screen").Field("m_value", &Screen::m_value);
        ComponentRegistry::Register<ScreenUser>("Test.ScreenUser");
        ComponentRegistry::Register<Switcher>("Test.Switcher")
            .Field("m_hide", &Switcher::m_hide)
            .Field("m_show", &Switcher::m_show);
    }
};

TEST_F(SceneBuildTest, CreationCallbacksFindLaterObjectsOfTheFile) {
    SceneManager::LoadScene("Singleton");
    host.Step();
    // The 7 shows that the user, created first, got the file's Screen with its fields already set,
    // although that Screen's own OnCreate had not yet had its turn.
    EXPECT_THAT(Journal::Lines(), ElementsAre("user got 7 from 'Screen'", "Screen found"));
    EXPECT_EQ(GameObject::FindObjectsOfType<Screen>().size(), 1u);
    EXPECT_EQ(GameObject::Find(ComponentRegistry::NameOf<Screen>()), nullptr) << "no spare made";
    ASSERT_TRUE(Screen::s_instance);
    EXPECT_EQ(Screen::s_instance->name(), "Screen");
    EXPECT_TRUE(Screen::s_instance->isActiveAndEnabled());
}

TEST_F(SceneBuildTest, WhatACreationCallbackSwitchesStaysSwitched) {
    SceneManager::LoadScene("Switches");
    host.Step();
    // The popup, off in the file, is created when switched on; the panel, switched
    // off before its turn, is not created at all.
    EXPECT_THAT(Journal::Lines(), ElementsAre("switcher sees panel true popup false",
                                              "popup:OnCreate target=none", "popup:OnEnable"));
    // The root list follows file order and includes inactive objects, so the panel can be reached
    // here while it is switched off.
    const auto roots = SceneManager::GetSceneByName("Switches").GetRootGameObjects();
    ASSERT_EQ(roots.size(), 3u);
    GameObject* panel = roots[1];
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(roots[2]->activeSelf());

    Journal::Clear();
    // Creation put off earlier happens inside this call: the journal is checked without another
    // host.Step().
    panel->SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("panel:OnCreate target=none", "panel:OnEnable"));
}

// --- unloading -----------------------------------------------------------------

// Makes objects while it goes, as game code does (effects, debris, a last
// message), and lets loose a child of a later object of its scene.
class Spawner : public Component {
public:
    // Creates an object during each of the two callbacks, because a new object normally joins the
    // active scene, and here that may be the very scene being removed.
    void OnDisable() override { GameObject::Create("FromDisable"); }
    void OnDestroy() override {
        GameObject::Create("FromDestroy");
        // Turns the child into a root while its scene is being taken apart, so an unload that only
        // walked the roots it started with would miss it. The check covers a child that is already
        // gone.
        if (m_loose) m_loose->SetParent(nullptr);
    }

    Ref<GameObject> m_loose;
};

// The ways a scene can go: another scene stays loaded, none does, or a new one takes its place in
// the same step.
enum class Removal { UnloadBesideAnother, UnloadTheOnlyScene, ReplaceBySingleLoad };

struct RemovalCase {
    const char* label;
    Removal removal;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.label;
}

class SceneRemovalTest : public SceneTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SceneRemovalTest, ObjectsMadeWhileTheSceneGoesLandInASceneThatStays) {
    ComponentRegistry::Register<Spawner>("Test.Spawner").Field("m_loose", &Spawner::m_loose);
    const Removal removal = GetParam().removal;
    // A single load leaves "Spawning" as the only scene, which the second and third cases need.
    // The first case adds "EngineExtra" so that other scenes remain.
    const bool single = removal != Removal::UnloadBesideAnother;
    SceneManager::LoadScene("Spawning", single ? LoadSceneMode::Single : LoadSceneMode::Additive);
    if (!single) SceneManager::LoadScene("EngineExtra");
    host.Step();
    const Scene spawning = SceneManager::GetSceneByName("Spawning");
    ASSERT_TRUE(spawning.IsValid());
    // With the scene active, objects made in its callbacks would by default land in it and be
    // lost, which is the situation under test.
    ASSERT_TRUE(SceneManager::SetActiveScene(spawning));
    Ref<GameObject> loose(GameObject::Find("Later/Loose"));
    ASSERT_TRUE(loose);

    if (removal == Removal::ReplaceBySingleLoad) {
        SceneManager::LoadScene("EngineExtra", LoadSceneMode::Single);
    } else {
        SceneManager::UnloadScene("Spawning");
    }
    host.Step();
    // The handle taken before the unload can still be queried afterwards, and reports no roots.
    EXPECT_FALSE(SceneManager::IsLoaded("Spawning"));
    EXPECT_THAT(spawning.GetRootGameObjects(), IsEmpty());
    EXPECT_FALSE(loose) << "let loose while its scene went: it went too";
    for (const char* name : {"FromDisable", "FromDestroy"}) {
        SCOPED_TRACE(name);
        GameObject* made = GameObject::Find(name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->scene().isLoaded());
        // Holds in the only-scene case too, so a loaded active scene must be there even when
        // nothing else was left.
        EXPECT_EQ(made->scene(), SceneManager::GetActiveScene());
    }

    // They belong to that scene now, and go with it.
    SceneManager::UnloadScene(SceneManager::GetActiveScene());
    host.Step();
    EXPECT_EQ(GameObject::Find("FromDisable"), nullptr);
    EXPECT_EQ(GameObject::Find("FromDestroy"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Removals, SceneRemovalTest,
    ::testing::Values(RemovalCase{"unloaded beside another", Removal::UnloadBesideAnother},
                      RemovalCase{"unloaded as the only scene", Removal::UnloadTheOnlyScene},
                      RemovalCase{"replaced by a single load", Removal::ReplaceBySingleLoad}));

// An earlier root of a scene that goes keeps a later one, as a start-up
// object keeps its service objects: the later one must survive the unload.
struct KeepCase {
    // The way of keeping is a plain function pointer, filled by lambdas without captures. It
    // receives both objects so that one signature serves both cases.
    const char* label;
    void (*keep)(GameObject& later, GameObject& keeper);
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.label;
}

class SceneKeepTest : public SceneTest, public ::testing::WithParamInterface<KeepCase> {};

// "First" and "Later" become roots of "Level" in that order, so the callback on "First" runs
// before the unload reaches "Later". A list of objects to destroy drawn up beforehand has to be
// checked again at each object.
TEST_P(SceneKeepTest, RootKeptByAnEarlierRootsDestroySurvivesTheUnload) {
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    const Scene scene = SceneManager::CreateScene("Level");
    ASSERT_TRUE(SceneManager::SetActiveScene(scene));
    auto* first = GameObject::Create("First")->AddComponent<EngineTest::Recorder>();
    Ref<GameObject> later(GameObject::Create("Later"));
    later->AddComponent<EngineTest::Recorder>();
    const auto keep = GetParam().keep;
    // Captures the Ref by reference, which is valid because the callback runs in the step below.
    // The check avoids using "Later" if it was destroyed first.
    first->onDestroy = [&later, keeper, keep](EngineTest::Recorder&) {
        if (later) keep(*later, *keeper);
    };

    ASSERT_TRUE(SceneManager::UnloadScene(scene));
    host.Step();
    ASSERT_TRUE(later) << "destroyed although kept";
    EXPECT_EQ(later->scene(), SceneManager::GetPersistentScene());
    // The prefix matches both OnDisable and OnDestroy but not the OnCreate and OnEnable lines from
    // the set-up.
    EXPECT_THAT(Journal::Matching("Later:OnD"), IsEmpty()) << "neither disabled nor destroyed";
}

// The first case marks the object itself; the second marks nothing and relies on a child of a
// persistent object being kept with it.
INSTANTIATE_TEST_SUITE_P(Keeps, SceneKeepTest,
                         ::testing::Values(KeepCase{"kept across scenes",
                                                    [](GameObject& later, GameObject&) {
                                                        GameObject::DontDestroyOnLoad(&later);
                                                    }},
                                           KeepCase{"put under a kept object",
                                                    [](GameObject& later, GameObject& keeper) {
                                                        later.SetParent(&keeper);
                                                    }}));

// An unload and a single load claim the same scene in both orders. Either way the unload call must
// return true and its callback must run once, with a single "unloaded" event. By contrast, a
// second plain unload of the same scene returns false.
TEST_F(SceneTest, UnloadOfASceneASingleLoadTookStillCallsBack) {
    for (const bool unloadFirst : {false, true}) {
        SCOPED_TRACE(unloadFirst ? "unload asked first" : "single load asked first");
        // In the second round "EngineExtra" is still loaded from the first, so the single load
        // then replaces a scene of the same name too, and just one copy may remain.
        SceneManager::LoadScene("EngineMain");
        host.Step();
        events.clear();
        std::vector<std::string> calls;
        auto unload = [&] {
            EXPECT_TRUE(SceneManager::UnloadScene(
                "EngineMain", [&calls](Scene s) { calls.push_back("done " + s.name()); }));
        };
        if (unloadFirst) unload();
        SceneManager::LoadScene("EngineExtra", LoadSceneMode::Single);
        if (!unloadFirst) unload();
        host.RunFrames(2);
        EXPECT_THAT(calls, ElementsAre("done EngineMain"));
        // Counts one line and does not match the whole list, because the single load also reports
        // the other scenes it removes, and those differ between the rounds.
        EXPECT_EQ(std::count(events.begin(), events.end(), "unloaded EngineMain"), 1);
        EXPECT_FALSE(SceneManager::IsLoaded("EngineMain"));
        EXPECT_THAT(Names(SceneManager::GetLoadedScenes()), ElementsAre("EngineExtra"));
    }
}

}  // namespace
