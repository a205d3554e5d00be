/*
 * Tests a set of small gameplay helpers: an indexed list accessor, camera viewport fitting,
 * self-destroying and cursor-hiding components, a config holder, trigger relays and a loading
 * cover. The tests build objects in code or load a small scene additively, step frames and then
 * read the resulting state. Several helpers are reached through static calls (the accessor
 * instance, the config, the load events, the game binding), so tests set or reset that state
 * before they rely on it. The cover tests also run a load manager, whose loading screen stays up
 * while waits are registered with it.
 */
#include "../GameplayTestSupport.h"
#include "../ToolkitTestSupport.h"

#include "PackagedPaths.h"
#include "core/GameCore/GameCoreInterface.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/GameCore/ZBLoadManager.h"
#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/GameCoreAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "gameplay/common/Accessor.h"
#include "gameplay/common/CameraAutoFit.h"
#include "gameplay/common/ExecuteOnTrigger.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/common/GenericConfig.h"
#include "gameplay/common/SmallComponents.h"
#include "gameplay/flow/FakeSplashScreen.h"
#include "platform/camera/Camera.h"
#include "platform/device/Prefs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Contacts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;

namespace {

// ---- accessor

class Names final : public ZBGameplay::Accessor<std::string, Names> {
protected:
    // The key and the sub key are joined into one preference name, here "names_index" + "_a" =
    // "names_index_a".
    std::string SetIndexSaveKey() override { return "names_index"; }
    std::string SetIndexSaveSubKey() override { return "_a"; }
};

// One lookup in the five-item list a to e: the loop and clamp settings, the index asked for and
// the item that must come back.
struct AccessCase {
    const char* name;
    bool loop;
    // How many items at the end of the list repeat once the index runs past it; -1 repeats the
    // whole list.
    int loopLastX;
    bool clamp;
    int index;
    const char* item;  // null: none
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class AccessorTest : public GameplayTest::GameplayFixture,
                     public ::testing::WithParamInterface<AccessCase> {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        names = Names::Instance();
        // The instance comes from a static call, so the list is set anew before each test rather
        // than taken as it was left.
        names->SetList({"a", "b", "c", "d", "e"});
    }
    Names* names = nullptr;
};

TEST_P(AccessorTest, ResolvesTheIndexIntoTheList) {
    const AccessCase& c = GetParam();
    names->SetLoop(c.loop, c.loopLastX);
    names->SetClamp(c.clamp);
    // The capture begins after the settings are made, so the message looked for below has to come
    // from the lookup itself.
    Platform::LogCapture log;
    const std::string* item = names->Get(c.index);
    if (!c.item) {
        EXPECT_EQ(item, nullptr);
    } else {
        // Stops the test here on null, because the next line reads through the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(*item, c.item);
    }
    // A loop count of 0 or below -1 names no usable tail of the list; it is treated as the whole
    // list, and the log must say so.
    if (c.loop && (c.loopLastX == 0 || c.loopLastX < -1)) {
        EXPECT_TRUE(log.Contains("counts as -1"));
    }
}

// Whole-list looping takes 7 mod 5 = 2, which is c. With the last two looping, indexes past the
// end alternate between d and e: 7 gives (7 - 5) mod 2 = 0, d; 8 gives e; 9 gives d again, while 4
// is still inside and read directly. A negative index gives the first item when looping, but none
// when clamping. A loop count of 9 exceeds the five items, and index 7 then gives a, not the c of
// whole-list looping.
INSTANTIATE_TEST_SUITE_P(Indices, AccessorTest,
                         ::testing::Values(AccessCase{.name = "LoopAll7",
                                                      .loop = true,
                                                      .loopLastX = -1,
                                                      .clamp = false,
                                                      .index = 7,
                                                      .item = "c"},
                                           AccessCase{.name = "LoopAll5",
                                                      .loop = true,
                                                      .loopLastX = -1,
                                                      .clamp = false,
                                                      .index = 5,
                                                      .item = "a"},
                                           AccessCase{.name = "LoopAllNegativeClamped",
                                                      .loop = true,
                                                      .loopLastX = -1,
                                                      .clamp = false,
                                                      .index = -2,
                                                      .item = "a"},
                                           AccessCase{.name = "LoopLast2_7",
                                                      .loop = true,
                                                      .loopLastX = 2,
                                                      .clamp = false,
                                                      .index = 7,
                                                      .item = "d"},
                                           AccessCase{.name = "LoopLast2_8",
                                                      .loop = true,
                                                      .loopLastX = 2,
                                                      .clamp = false,
                                                      .index = 8,
                                                      .item = "e"},
                                           AccessCase{.name = "LoopLast2_9",
                                                      .loop = true,
                                                      .loopLastX = 2,
                                                      .clamp = false,
                                                      .index = 9,
                                                      .item = "d"},
                                           AccessCase{.name = "LoopLast2Inside",
                                                      .loop = true,
                                                      .loopLastX = 2,
                                                      .clamp = false,
                                                      .index = 4,
                                                      .item = "e"},
                                           AccessCase{.name = "LoopLast1Huge",
                                                      .loop = true,
                                                      .loopLastX = 1,
                                                      .clamp = false,
                                                      .index = 2000000000,
                                                      .item = "e"},
                                           AccessCase{.name = "LoopLastMoreThanTheList",
                                                      .loop = true,
                                                      .loopLastX = 9,
                                                      .clamp = false,
                                                      .index = 7,
                                                      .item = "a"},
                                           AccessCase{.name = "LoopLast0CountsAsAll",
                                                      .loop = true,
                                                      .loopLastX = 0,
                                                      .clamp = false,
                                                      .index = 7,
                                                      .item = "c"},
                                           AccessCase{.name = "LoopLastMinus2CountsAsAll",
                                                      .loop = true,
                                                      .loopLastX = -2,
                                                      .clamp = false,
                                                      .index = 7,
                                                      .item = "c"},
                                           AccessCase{.name = "Clamped9",
                                                      .loop = false,
                                                      .loopLastX = -1,
                                                      .clamp = true,
                                                      .index = 9,
                                                      .item = "e"},
                                           AccessCase{.name = "ClampedNegativeIsNone",
                                                      .loop = false,
                                                      .loopLastX = -1,
                                                      .clamp = true,
                                                      .index = -1,
                                                      .item = nullptr},
                                           AccessCase{.name = "PlainInside",
                                                      .loop = false,
                                                      .loopLastX = -1,
                                                      .clamp = false,
                                                      .index = 3,
                                                      .item = "d"},
                                           AccessCase{.name = "PlainOutsideIsNone",
                                                      .loop = false,
                                                      .loopLastX = -1,
                                                      .clamp = false,
                                                      .index = 9,
                                                      .item = nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessorTest, AnEmptyListGivesNone) {
    // With no items there is no position to resolve, so the three ways of reading must answer null
    // instead of computing an index into nothing.
    names->SetList({});
    EXPECT_EQ(names->Get(0), nullptr);
    EXPECT_EQ(names->GetCurrent(), nullptr);
    EXPECT_EQ(names->GetRandom(), nullptr);
}

TEST_F(AccessorTest, TheIndexIsKeptInThePreferencesUnderKeyAndSubKey) {
    // Nothing is stored yet, so the argument comes back as the default.
    EXPECT_EQ(names->GetIndex(4), 4);
    names->SetIndex(2);
    EXPECT_EQ(Platform::Prefs::GetInt("names_index_a", -1), 2);
    // The step is added to the stored index, 2 + 5 = 7, and stored without wrapping. Wrapping
    // happens on reading: GetCurrent resolves 7 to 7 mod 5 = 2, which is c.
    names->IncrementIndex(5);
    EXPECT_EQ(names->GetIndex(0), 7);
    EXPECT_EQ(*names->GetCurrent(), "c");
}

TEST_F(AccessorTest, ListsGrowAndShrinkByItem) {
    names->Add(std::string("f"));
    // After both additions the list is a b c d e f a g, with a in it twice, which lets the next
    // removal show which of two equal items goes.
    names->Add(std::vector<std::string>{"a", "g"});
    names->Remove(std::string("a"));  // the first only
    // An item that is not in the list is passed over: zz removes nothing, and b is still removed
    // after it.
    names->Remove(std::vector<std::string>{"zz", "b"});
    EXPECT_EQ(names->GetList(), (std::vector<std::string>{"c", "d", "e", "f", "a", "g"}));
    const char* array[] = {"x", "y"};
    std::vector<std::string> fromArray(std::begin(array), std::end(array));
    names->SetList(fromArray);
    ASSERT_NE(names->GetRandom(), nullptr);
}

// ---- camera helpers

struct FitCase {
    const char* name;
    int width;
    int height;
    // The expected viewport in fractions of the screen, from 0 to 1, with x and y as the offset of
    // its corner.
    Engine::Rect viewport;
    // True just for the tall 1080 by 2340 case; the 1440 square is wider in pixels and still does
    // not count as large.
    bool large;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraFitTest : public GameplayTest::GameplayFixture,
                      public ::testing::WithParamInterface<FitCase> {};

TEST_P(CameraFitTest, BarsFitTheReferenceAspect) {
    const FitCase& c = GetParam();
    // The resolution is set before the component exists, so its fit works from this case's size
    // from the start.
    Engine::Screen::SetResolution(c.width, c.height);
    GameObject* object = GameObject::Create("Camera");
    auto* camera = object->AddComponent<Engine::Camera>();
    object->AddComponent<ZBGameplay::CameraAutoFit>();
    frames.Step();
    // The camera on the same object takes the fitted viewport.
    const Engine::Rect& r = camera->rect();
    // The expected numbers are rounded to six decimals, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(r.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(r.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(r.width, c.viewport.width, 1e-4f);
    EXPECT_NEAR(r.height, c.viewport.height, 1e-4f);
    EXPECT_EQ(ZBGameplay::CameraUtils::PlayingOnLargeDevice(), c.large);
}

// The offset is half of what the viewport leaves free, which keeps the picture centred: (1 -
// 0.822748) / 2 = 0.088626 in the first case. In the last, 0.5625 / 0.56097174 = 1.00272 is just
// above 1, so thin bars go left and right, with a width of 1 / 1.00272 = 0.997283 and an offset of
// 0.001358.
INSTANTIATE_TEST_SUITE_P(
    Screens, CameraFitTest,
    ::testing::Values(
        // (1080 / 2340) / 0.56097174 = 0.82275: bars above and below.
        FitCase{"Phone1080x2340", 1080, 2340, {0.0f, 0.088626f, 1.0f, 0.822748f}, true},
        // 1 / 0.56097174 = 1.78262: bars left and right.
        FitCase{"Square1440", 1440, 1440, {0.219514f, 0.0f, 0.560972f, 1.0f}, false},
        FitCase{"Phone1080x1920", 1080, 1920, {0.001358f, 0.0f, 0.997283f, 1.0f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraFit, AnEmptyScreenKeepsTheWholeViewport) {
    // A screen of no size has no aspect ratio, so the full viewport must come back rather than the
    // result of dividing by zero.
    const Engine::Rect r = ZBGameplay::CameraAutoFit::FitViewport(0, 0);
    EXPECT_EQ(r.width, 1.0f);
    EXPECT_EQ(r.height, 1.0f);
    // This form takes the size as arguments; a zero width must also be answered without a usable
    // ratio.
    EXPECT_FALSE(ZBGameplay::CameraUtils::PlayingOnLargeDevice(0, 100));
}

// ---- small components

class SmallComponentsTest : public GameplayTest::GameplayFixture {};

TEST_F(SmallComponentsTest, KillMePleaseGoesAfterItsTimeFromCreationOrFromItsFirstFrame) {
    frames.SetDeltaTime(0.1);
    GameObject* early = GameObject::Create("Early");
    GameObject* late = GameObject::Create("Late");
    // The objects are inactive while the components are added, so the fields can be set before
    // activation starts the components and their timers.
    for (GameObject* object : {early, late})
        object->SetActive(false);
    auto* a = early->AddComponent<ZBGameplay::KillMePlease>();
    auto* b = late->AddComponent<ZBGameplay::KillMePlease>();
    ASSERT_TRUE(GameplayTest::SetFields(*a, R"({"m_killTime": 0.35})"));
    ASSERT_TRUE(GameplayTest::SetFields(*b, R"({"m_killTime": 0.35, "m_onAwake": false})"));
    // The references turn false once their objects are destroyed, which is how the loop below
    // notices the moment without touching a dead object.
    Engine::Ref<GameObject> earlyRef(early), lateRef(late);
    early->SetActive(true);
    frames.Step();  // creation and first frame a frame apart
    late->SetActive(true);
    // -1 means not gone yet. The loop index counts frames from the activation of the late object,
    // which trails the early one by a frame.
    int earlyGone = -1, lateGone = -1;
    for (int i = 0; i < 20; ++i) {
        frames.Step();
        if (earlyGone < 0 && !earlyRef) earlyGone = i;
        if (lateGone < 0 && !lateRef) lateGone = i;
    }
    // The time of 0.35 s at 0.1 s a frame runs out in the fourth frame. The bounds are wider than
    // that, leaving room for when the count starts and for destruction, but the object that counts
    // from its first frame must go later. An object that never goes stays at -1 and fails here.
    ASSERT_GE(earlyGone, 1);
    ASSERT_GT(lateGone, earlyGone);
    EXPECT_LE(lateGone, 6);
}

TEST_F(SmallComponentsTest, HideCursorHidesThePointerEveryFrame) {
    // If the pointer were hidden from the start, the checks below would pass without the component
    // doing anything.
    ASSERT_TRUE(Engine::Input::cursorVisible());
    GameObject::Create("Cursor")->AddComponent<ZBGameplay::HideCursor>();
    frames.Step();
    EXPECT_FALSE(Engine::Input::cursorVisible());
    Engine::Input::SetCursorVisible(true);  // something shows it again
    frames.Step();
    EXPECT_FALSE(Engine::Input::cursorVisible());
}

TEST_F(SmallComponentsTest, AChunkTurnsItsEndPointWithItsObjectAndCleansItselfUp) {
    GameObject* object = GameObject::Create("Chunk");
    // A quarter turn about Y carries local +Z onto world +X, so the end point (0, 0, 10) becomes
    // (10, 0, 0) and its forward direction (1, 0, 0).
    object->transform().SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    auto* chunk = object->AddComponent<ZBGameplayDeprecated::Chunk>();
    chunk->SetEndPoint({0, 0, 10});
    EXPECT_EQ(chunk->EndPoint(), Engine::Vector3(10, 0, 0));
    EXPECT_EQ(chunk->EndPointForward(), Engine::Vector3(1, 0, 0));
    const Engine::Ref<GameObject> ref(object);
    // The chunk's object is checked after a frame step, which gives the destruction time to take
    // place.
    chunk->HandleCleanChunks();
    frames.Step();
    EXPECT_FALSE(ref);
}

// Plain data for the config test. Its default speed of 1 differs from the 7 set later, so a
// default-made value could not pass for the one that was set.
struct Tuning {
    static constexpr const char* TYPE_NAME = "Test.Tuning";
    int speed = 1;
};

TEST_F(SmallComponentsTest, AGenericConfigIsReadOnceFromConfigs) {
    // The type and its field are registered under the name that the type itself carries, before
    // the config is first asked for.
    Engine::ComponentRegistry::RegisterData<Tuning>(Tuning::TYPE_NAME)
        .Field("speed", &Tuning::speed);
    using Config = ZBGameplay::GenericConfig<Tuning>;
    // The config is held per type and reached statically, so an earlier value is dropped first;
    // otherwise the null check below could see it.
    Config::Reset();
    {
        Platform::LogCapture log;  // the packaged asset is missing here
        EXPECT_EQ(Config::Instance(), nullptr);
    }
    // A value set in code must be served even though the read before it failed.
    Config::SetInstance(Tuning{7});
    ASSERT_NE(Config::Instance(), nullptr);
    EXPECT_EQ(Config::Instance()->speed, 7);
    Config::Reset();
}

// ---- trigger relays, bound in a scene file

class TriggerListener final : public Engine::Component {
public:
    // One line for each call, in call order and marked by its kind, so a single comparison checks
    // which methods were reached, in what order and with which collider.
    std::vector<std::string> seen;
    void Entered(Engine::Collider* other) {
        // A null collider is written as "none", so a binding that passes nothing shows up in the
        // comparison instead of crashing the test.
        seen.push_back("3d " + (other ? other->name() : "none"));
    }
    void Entered2D(Engine::Collider2D* other) {
        seen.push_back("2d " + (other ? other->name() : "none"));
    }
    // Takes a string instead of a collider: the binding in the scene file supplies the value, and
    // the test expects it to arrive as "fixed".
    void Tagged(std::string tag) { seen.push_back("tag " + tag); }
};

TEST_F(SmallComponentsTest, ATriggerContactReachesTheFileBoundListenersWithTheOtherCollider) {
    // The scene file names the component and its methods as text, so they have to be registered
    // before the scene is loaded.
    Engine::ComponentRegistry::Register<TriggerListener>("Test.TriggerListener")
        .Method("Entered", &TriggerListener::Entered)
        .Method("Entered2D", &TriggerListener::Entered2D)
        .Method("Tagged", &TriggerListener::Tagged);
    bool loaded = false;
    Engine::SceneManager::LoadScene("Triggers", Engine::LoadSceneMode::Additive,
                                    [&](Engine::Scene, bool ok) { loaded = ok; });
    // The load finishes during a frame, and the callback then sets the flag; without this step the
    // objects could not be found yet.
    frames.Step();
    ASSERT_TRUE(loaded);
    GameObject* gate = GameObject::Find("Gate");
    auto* listener = GameObject::Find("Listener")->GetComponent<TriggerListener>();
    ASSERT_TRUE(gate && listener);

    auto* car = GameObject::Create("Car")->AddComponent<Engine::Collider>();
    auto* coin = GameObject::Create("Coin")->AddComponent<Engine::Collider2D>();
    std::vector<std::string> heardInCode;
    // A second way of listening, subscribed in code on the relay itself, which must work beside
    // the bindings from the file.
    gate->GetComponent<ZBGameplay::ExecuteOnTrigger>()->events().listeners.Subscribe(
        [&heardInCode](Engine::Collider& other) { heardInCode.push_back(other.name()); });

    // The 3D enter calls two bound methods, giving "3d Car" and then "tag fixed"; the 2D enter
    // gives "2d Coin". Stay and exit add nothing, and the listener in code hears the 3D contact
    // alone.
    Engine::Contacts::TriggerEnter(*gate, *car);
    Engine::Contacts::TriggerStay(*gate, *car);  // only the start of a contact counts
    Engine::Contacts::TriggerExit(*gate, *car);
    Engine::Contacts::TriggerEnter2D(*gate, *coin);
    Engine::Contacts::TriggerExit2D(*gate, *coin);
    EXPECT_EQ(listener->seen, (std::vector<std::string>{"3d Car", "tag fixed", "2d Coin"}));
    EXPECT_EQ(heardInCode, std::vector<std::string>{"Car"});

    // A copy of the gate calls the same listener (outside the copied tree).
    GameObject* copy = GameObject::Instantiate(*gate);
    // Emptied so that the lines checked next can come from the copy alone.
    listener->seen.clear();
    Engine::Contacts::TriggerEnter(*copy, *car);
    EXPECT_EQ(listener->seen, (std::vector<std::string>{"3d Car", "tag fixed"}));
}

// ---- the loading cover, with the loading gate

class FakeSplashTest : public ToolkitTest::ToolkitFixture {
protected:
    // Brings up the services the cover needs, in order: texts, resource root, load events, game
    // core and load manager. The loading screen is already up when this returns, as the first
    // cover test asserts before it loads a scene.
    void SetUp() override {
        ToolkitFixture::SetUp();
        m_text.Initialise();
        // The cover's label is compared with an English text, so the language is fixed here.
        m_text.localisationManager()->SetLanguage("en");
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(&m_text);
        // The scene and the loading screen's template are the test's own.
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
        // Reset comes before the subscription, which it would otherwise drop.
        ZBGameCore::Events::ZBLoadEvents::Reset();
        ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this), [this] { ++closed; });
        auto* gameCore = GameObject::Create("GameCore")
                             ->AddComponent<ZBGameCore::Interface::GameCoreInterface>();
        // The prefab path has to be in place before the load manager is initialised with this
        // object, because that is when the loading screen is made.
        ASSERT_TRUE(GameplayTest::SetFields(
            *gameCore, R"({"m_loadingScreenPrefab": "Prefabs/LoadingScreen"})"));
        m_load.Initialise(Engine::Ref<ZBGameCore::Interface::GameCoreInterface>(gameCore),
                          m_canvas);
        ZBCore::Ziroduzi::InitialiseGameCoreZiroduzi(&m_load);
        // The binding holds a pointer to the fixture's own event, so a test plays the game's part
        // by raising it.
        ZBGameplay::GameBinding::Get().levelGenerated = &levelGenerated;
    }
    void TearDown() override {
        // Drops the subscription made in SetUp, whose handler captures this and must not be called
        // after the fixture is gone.
        ZBGameCore::Events::ZBLoadEvents::Reset();
        ToolkitFixture::TearDown();
    }

    // Loads the cover's scene beside what the fixture has built and steps once to finish it. A
    // failed ASSERT in here ends this helper, not the test that called it.
    void LoadCover() {
        bool loaded = false;
        Engine::SceneManager::LoadScene("FakeSplash", Engine::LoadSceneMode::Additive,
                                        [&](Engine::Scene, bool ok) { loaded = ok; });
        host.Step();
        ASSERT_TRUE(loaded);
    }

    ZBLocalisation::TextManager m_text;
    ZBGameCore::ZBLoadManager m_load;
    ZBCore::Events::HubEvent<> levelGenerated;
    // How often the loading screen has reported closing; the tests expect exactly one report, or
    // none while a wait is held.
    int closed = 0;
};

TEST_F(FakeSplashTest, TheCoverHoldsTheLoadingScreenUntilTheLevelIsGenerated) {
    ASSERT_NE(m_load.loadScreen(), nullptr);
    LoadCover();
    // One more frame lets the components of the freshly loaded scene run before their state is
    // read.
    host.Step();
    GameObject* cover = GameObject::Find("Cover");
    ASSERT_NE(cover, nullptr);
    EXPECT_FLOAT_EQ(cover->GetComponent<Engine::UI::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_EQ(GameObject::Find("Cover/Label")->GetComponent<Engine::UI::Text>()->text(),
              "Loading...");
    EXPECT_GE(m_load.registeredCount(), 1u);  // the cover, and the services' own waits
    // The services' waits end on their own; the cover still holds the screen.
    RunUntil([this] { return m_load.registeredCount() <= 1; });
    EXPECT_EQ(m_load.registeredCount(), 1u);
    EXPECT_NE(m_load.loadScreen(), nullptr);
    EXPECT_EQ(closed, 0);

    levelGenerated.Raise();
    // A single frame must be enough for the cover to go, its wait to be released and the screen to
    // close.
    host.Step();
    EXPECT_EQ(GameObject::Find("Cover"), nullptr);
    EXPECT_EQ(m_load.registeredCount(), 0u);
    EXPECT_EQ(m_load.loadScreen(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(levelGenerated.Count(), 0u);  // the gone cover hears nothing more
}

TEST_F(FakeSplashTest, UnloadingAWaitingCoversSceneLetsTheScreenCloseInThatFrame) {
    LoadCover();
    RunUntil([this] { return m_load.registeredCount() <= 1; });
    ASSERT_EQ(m_load.registeredCount(), 1u);  // the cover alone holds the screen
    // -1 marks an event that has not happened; frame numbers are compared afterwards to show that
    // both fall in the same frame.
    std::int64_t unloadedFrame = -1;
    std::int64_t closedFrame = -1;
    // The fixture's counter is already subscribed under Key(this), so this handler uses a second
    // key made from the same pointer.
    ZBGameCore::Events::ZBLoadEvents::LoadScreenClosedEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(this, 1),
        [&] { closedFrame = Engine::Time::frameCount(); });
    ASSERT_TRUE(Engine::SceneManager::UnloadScene(
        "FakeSplash", [&](Engine::Scene) { unloadedFrame = Engine::Time::frameCount(); }));
    host.Step();
    EXPECT_EQ(GameObject::Find("Cover"), nullptr);
    EXPECT_EQ(m_load.registeredCount(), 0u);
    EXPECT_EQ(m_load.loadScreen(), nullptr);
    EXPECT_EQ(closed, 1);
    // Without this check, two events that never happened would both read -1 and pass the
    // comparison below.
    EXPECT_GE(unloadedFrame, 0);
    EXPECT_EQ(closedFrame, unloadedFrame);
    // The destroyed cover must have unsubscribed, or raising the event next would call into an
    // object that is gone.
    EXPECT_EQ(levelGenerated.Count(), 0u);
    // The event coming after all changes nothing.
    levelGenerated.Raise();
    host.Step();
    EXPECT_EQ(closed, 1);
}

TEST_F(FakeSplashTest, WithoutTheGameBoundTheCoverHoldsTheScreen) {
    // Unbound before the scene loads, so the cover finds no event to listen to when it starts.
    ZBGameplay::GameBinding::Get().levelGenerated = nullptr;
    LoadCover();
    RunUntil([this] { return m_load.registeredCount() <= 1; });
    // Nobody listens to the event now, so raising it must not release the cover's wait: the screen
    // stays up and no close is reported.
    levelGenerated.Raise();
    host.Step();
    EXPECT_NE(GameObject::Find("Cover"), nullptr);
    EXPECT_EQ(m_load.registeredCount(), 1u);
    EXPECT_NE(m_load.loadScreen(), nullptr);
    EXPECT_EQ(closed, 0);
}

}  // namespace
