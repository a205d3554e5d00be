#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/SceneManager.h"

#include <gmock/gmock.h>

#include <ostream>

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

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
        SceneManager::sceneLoaded().Subscribe(
            [this](Scene s, LoadSceneMode) { events.push_back("loaded " + s.name()); });
        SceneManager::sceneUnloaded().Subscribe(
            [this](Scene s) { events.push_back("unloaded " + s.name()); });
        SceneManager::sceneLoadFailed().Subscribe(
            [this](const std::string& name, const std::string&) {
                events.push_back("failed " + name);
            });
    }

    std::vector<std::string> events;
};

TEST_F(SceneTest, AdditiveLoadCompletesOnALaterFrameWithReferencesSetBeforeCreation) {
    bool done = false;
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
    ASSERT_EQ(probe->m_objects.size(), 2u);
    EXPECT_EQ(probe->m_objects[0]->name(), "Level");
    EXPECT_FALSE(probe->m_objects[0]->activeSelf());
    EXPECT_EQ(probe->m_objects[0]->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(probe->m_objects[1]->name(), "Interfaces");
    EXPECT_EQ(probe->m_popup.path, "Prefabs/Button");
    EXPECT_EQ(GameObject::Find("Interfaces/UI")->layer(), 5);
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjectsButKeepsPersistentOnes) {
    SceneManager::LoadScene("EngineMain");
    SceneManager::LoadScene("EngineExtra");
    host.Step();
    GameObject* boot = GameObject::Find("Bootstrap");
    ASSERT_NE(boot, nullptr);
    GameObject::DontDestroyOnLoad(boot);
    EXPECT_TRUE(boot->IsKeptAcrossScenes());
    EXPECT_EQ(boot->scene().name(), Scene::PERSISTENT_SCENE_NAME);
    // A child made later under a persistent object is kept too.
    GameObject* child = GameObject::Create("Child", boot);
    EXPECT_TRUE(child->IsKeptAcrossScenes());
    Ref<GameObject> ui(GameObject::Find("Interfaces/UI"));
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

struct FailureCase {
    const char* scene;
    const char* reason;
    LoadSceneMode mode;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.scene;
}

class SceneFailureTest : public SceneTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SceneFailureTest, BadSceneFileFailsAndChangesNothing) {
    const FailureCase& c = GetParam();
    SceneManager::LoadScene("EngineExtra");
    host.Step();
    events.clear();
    Platform::LogCapture log;
    bool called = false, loaded = true;
    SceneManager::LoadScene(c.scene, c.mode, [&](Scene s, bool ok) {
        called = true;
        loaded = ok;
        EXPECT_FALSE(s.IsValid());
    });
    host.Step();
    EXPECT_TRUE(called);
    EXPECT_FALSE(loaded);
    EXPECT_THAT(events, ElementsAre(std::string("failed ") + c.scene));
    EXPECT_TRUE(
        log.Contains(std::string("scene '") + c.scene + "' could not be loaded: " + c.reason));
    EXPECT_THAT(Names(SceneManager::GetLoadedScenes()), ElementsAre("Untitled", "EngineExtra"));
    EXPECT_NE(GameObject::Find("Extra"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, SceneFailureTest,
    ::testing::Values(FailureCase{"NoSuchScene", "no such scene file", LoadSceneMode::Additive},
                      FailureCase{"Damaged", "the file is damaged", LoadSceneMode::Single},
                      FailureCase{"NotAList", "it is not a list of objects", LoadSceneMode::Single},
                      FailureCase{"../Prefabs/Button", "no such scene file",
                                  LoadSceneMode::Additive}));

TEST_F(SceneTest, LoadAskedForWhileLoadingCompletesOnTheFollowingFrame) {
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
    GameObject* before = GameObject::Create("Before");
    EXPECT_EQ(before->scene().name(), "Untitled");
    ASSERT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("EngineExtra")));
    GameObject* after = GameObject::Create("After");
    EXPECT_EQ(after->scene().name(), "EngineExtra");
    // Reparenting moves an object into its new parent's scene.
    before->SetParent(after);
    EXPECT_EQ(before->scene().name(), "EngineExtra");

    SceneManager::UnloadScene("EngineExtra");
    host.Step();
    EXPECT_EQ(GameObject::Find("Before"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
}

}  // namespace
