// The small scene components: the position reset's threshold, the automatic
// button sound and what silences it, the publishing button's link and
// banner handling, a frame of the flare holder's turn and of the debug
// spline position, the event forwarders, the flickering light's targets and
// the clothing's bone re-binding.

#include "game/flow/GameFlowTestSupport.h"
#include "gameplay/GameplayTestSupport.h"
#include "platform/device/HttpTestSupport.h"

#include "core/Audio/AudioInterface.h"
#include "core/Audio/AudioSoundList.h"
#include "core/Utils/WebImage.h"
#include "game/chase/ChaseLevel.h"
#include "game/components/ClothingFix.h"
#include "game/components/PublishButton.h"
#include "game/components/SceneComponents.h"
#include "game/devtools/DebugComponents.h"
#include "gameplay/motion/Spline.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Resources.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/Contacts.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Light.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "settings/SettingsSections.h"
#include "core/Ziroduzi/AudioAccess.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector3;

// Small scene components are put on fresh objects, driven by host frames or direct calls, and
// judged by what they leave behind: positions, sound events, opened links, textures and log lines.
// The parameterised fixtures build on this class, which adds a cleared record of opened links to
// the game flow set-up. Several results live in process-wide state, such as that record, the audio
// events, the banner's image host and the log sink, so tests clear or restore what they touch.
// Where a test steps the host, its objects and settings are in place before the first step.
class SceneComponentsTest : public GameFlowTest::GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        Engine::RegisterPhysicsTypes();
        Platform::UrlOpener::Reset();
    }
    void TearDown() override {
        // Cleared while the base fixture is still up, mirroring SetUp, so links opened by one test
        // cannot show up in the exact list another test expects.
        Platform::UrlOpener::Reset();
        GameFlowFixture::TearDown();
    }
};

// ---- The position reset -------------------------------------------------------

struct PushCase {
    // Becomes part of the test's name through the generator, so it must be unique within the suite
    // and hold only letters, digits and underscores. A string literal suits it, because the case
    // outlives the statement that creates it.
    const char* name;
    // Distance moved along x alone, so it is also the whole distance from the starting point.
    float push;
    bool reset;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const PushCase& c, std::ostream* os) {
    *os << c.name;
}

class ResetPositionTest : public SceneComponentsTest,
                          public ::testing::WithParamInterface<PushCase> {};

// The threshold is 5 and is inclusive. The middle case tests it without rounding trouble: 1 + 5 is
// exactly 6 in a float, and 6 - 1 is exactly 5 again.
TEST_P(ResetPositionTest, ResetsOnlyAtTheDistanceOrBeyond) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({1, 2, 3});
    crate->AddComponent<ResetPosition>();
    // The crate stands at (1, 2, 3) both when the component is added and through this frame, so
    // that is the position it must return to after the push.
    host.Step();
    crate->transform().SetPosition({1 + GetParam().push, 2, 3});
    host.Step();
    // The unreset position repeats the expression used for the push, so both sides carry the same
    // float rounding; for 4.9 that is whatever 1 + 4.9f gives.
    const Vector3 expected =
        GetParam().reset ? Vector3(1, 2, 3) : Vector3(1 + GetParam().push, 2, 3);
    EXPECT_EQ(crate->transform().position(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pushes, ResetPositionTest,
                         ::testing::Values(PushCase{"JustShortStays", 4.9f, false},
                                           PushCase{"ExactlyTheDistanceResets", 5.0f, true},
                                           PushCase{"FartherResets", 12.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The automatic button sound -----------------------------------------------

struct TapCase {
    const char* name;
    // An empty string means that no tag is set at all, which the test checks by looking at the
    // first character.
    const char* tag;  // of the button
    bool onButton;
    bool sfxOn;
    bool sound;
};
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds a working audio chain to the fixture: a sound list whose automatic button clip is named
// "auto", a mixer, and an AudioInterface that serves as the audio manager's delegate.
class AutoSoundTest : public SceneComponentsTest, public ::testing::WithParamInterface<TapCase> {
protected:
    void SetUp() override {
        SceneComponentsTest::SetUp();
        auto sounds = std::make_shared<ZBAudio::AudioSoundList>();
        // The clip's name is the key AutoSounds() filters on, so the two have to change together.
        sounds->AutoButton.audioClip = Engine::AudioClip::CreateSeconds("auto", 0.2);
        // The four snapshot names are the ones handed to Set() below; renaming one here means
        // renaming it there.
        m_mixer = Engine::AudioMixer::FromJson("mixer", R"({
            "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"},
                       {"name": "SFX", "parent": "Master"}],
            "snapshots": [{"name": "All", "volumes": {}}, {"name": "None", "volumes": {}},
                          {"name": "MusicOnly", "volumes": {}}, {"name": "SFXOnly", "volumes": {}}]})");
        auto* audio = GameObject::Create("Audio")->AddComponent<ZBAudio::AudioInterface>();
        audio->Set(m_mixer, sounds, "All", "None", "MusicOnly", "SFXOnly");
        // Comes after Set(), so the manager is given a delegate that already has its mixer, sounds
        // and snapshot names.
        m_audio.Initialise(Engine::Ref<ZBAudio::AudioManager::IDelegate>(audio));
    }
    // Counts the one-shot events that carry the "auto" clip. The comparison yields 0 or 1 for an
    // event, and other sounds in the log add nothing.
    static int AutoSounds() {
        int n = 0;
        for (const auto& e : Engine::AudioSystem::Events())
            n += e.kind == Engine::AudioSystem::Event::Kind::OneShot && e.clip == "auto";
        return n;
    }

    // Held by the fixture, so this handle to the mixer lasts for the whole test body and not just
    // for SetUp.
    Engine::AudioMixerPtr m_mixer;
};

TEST_P(AutoSoundTest, PlaysForAnUntaggedButtonOnlyWithSoundEffectsOn) {
    const TapCase& c = GetParam();
    // Set explicitly in both directions, so the outcome does not rest on the default or on a
    // stored setting.
    ZBCore::Ziroduzi::Audio()->SetSFXEnabled(c.sfxOn);
    GameObject::Create("Sounds")->AddComponent<AudioAutoButton>();
    // The object's name and its parent canvas make up the path "CoreCanvas/Play" that the cause is
    // compared with further down.
    auto* button = GameObject::CreateWithTransform<Engine::UI::RectTransform>("Play", m_canvas);
    button->transformAs<Engine::UI::RectTransform>()->SetSizeDelta({300, 120});
    button->AddComponent<Engine::UI::Image>();
    button->AddComponent<Engine::UI::Button>();
    if (*c.tag) button->SetTag(c.tag);
    host.Step();
    // Anything logged during set-up and the first frame is dropped here, so the count below covers
    // the frame of the tap alone.
    Engine::AudioSystem::ClearEvents();
    // The miss uses the fixed point (10, 10), which has to stay outside the 300 by 120 button;
    // moving or enlarging the button could turn the empty-screen case into a hit.
    const Engine::Vector2 at =
        c.onButton ? Engine::UI::EventSystem::CenterOf(*button) : Engine::Vector2{10, 10};
    // The press is queued twice, as raw input and as a UI pointer event, and both go in before the
    // step so that the same frame sees them.
    Engine::Input::QueueEvent(Engine::InputEvent::MouseDown(0, at));
    Engine::UI::EventSystem::QueuePointerDown(at);
    host.Step();
    // An exact count, so a press that played the sound twice would fail as well.
    EXPECT_EQ(AutoSounds(), c.sound ? 1 : 0);
    if (c.sound) {
        // Ties the newest event to the press on this very button and not to some other trigger.
        EXPECT_EQ(Engine::AudioSystem::Events().back().cause, "press CoreCanvas/Play");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, AutoSoundTest,
    ::testing::Values(
        TapCase{
            .name = "AButtonPlaysIt", .tag = "", .onButton = true, .sfxOn = true, .sound = true},
        TapCase{.name = "ATaggedButtonPlaysNone",
                .tag = AudioAutoButton::DONT_TRIGGER_AUTO_SOUND_TAG,
                .onButton = true,
                .sfxOn = true,
                .sound = false},
        TapCase{.name = "EmptyScreenPlaysNone",
                .tag = "",
                .onButton = false,
                .sfxOn = true,
                .sound = false},
        TapCase{.name = "SoundEffectsOffPlaysNone",
                .tag = "",
                .onButton = true,
                .sfxOn = false,
                .sound = false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The publishing button ------------------------------------------------------

struct PublishCase {
    const char* name;
    bool links;  // the document has a links section
    const char* link;
    bool shown;
    // Has meaning only when shown is true, since the test returns before pressing a hidden button.
    bool opened;
};
void PrintTo(const PublishCase& c, std::ostream* os) {
    *os << c.name;
}

class PublishButtonTest : public SceneComponentsTest,
                          public ::testing::WithParamInterface<PublishCase> {};

// Showing and opening are separate decisions. A mail or script link still leaves the button
// visible, and the refusal appears only on the press, as an empty list of opened links.
TEST_P(PublishButtonTest, HidesWithoutALinkAndOpensOnlyWebLinks) {
    const PublishCase& c = GetParam();
    settings.document = std::make_shared<ZBGameSettings::GameSettings>();
    if (c.links) {
        settings.document->links = std::make_unique<ZBGameSettings::Links>();
        // An empty link is not written, so publishingLink keeps its default value in that case.
        if (*c.link) settings.document->links->publishingLink = std::string(c.link);
    }
    GameObject* object = GameObject::Create("Publish");
    auto* button = object->AddComponent<PublishButton>();
    // The component settles its visibility within this first frame, reading the settings document
    // prepared above.
    host.Step();
    EXPECT_EQ(object->activeSelf(), c.shown);
    if (!c.shown) return;
    button->OnPublishPressed();
    // The whole list is compared, so an https link must be opened once and unchanged, and a
    // refused link must leave no entry.
    EXPECT_EQ(Platform::UrlOpener::Opened(),
              c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Links, PublishButtonTest,
                         ::testing::Values(PublishCase{.name = "NoLinksSectionHides",
                                                       .links = false,
                                                       .link = "",
                                                       .shown = false,
                                                       .opened = false},
                                           PublishCase{.name = "AnEmptyLinkHides",
                                                       .links = true,
                                                       .link = "",
                                                       .shown = false,
                                                       .opened = false},
                                           PublishCase{.name = "AnHttpsLinkOpens",
                                                       .links = true,
                                                       .link = "https://example.com/games",
                                                       .shown = true,
                                                       .opened = true},
                                           PublishCase{.name = "AMailLinkIsRefused",
                                                       .links = true,
                                                       .link = "mailto:a@example.com",
                                                       .shown = true,
                                                       .opened = false},
                                           PublishCase{.name = "AScriptLinkIsRefused",
                                                       .links = true,
                                                       .link = "javascript:alert(1)",
                                                       .shown = true,
                                                       .opened = false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The banner is asked of the image host (the build setting unless the
// application points it elsewhere) followed by the settings' URI, and the
// picture that comes back is the button's raw image's texture.
TEST_F(SceneComponentsTest, PublishButtonsBannerComesFromTheImageHostAndLands) {
    // Checks the starting condition: no host override is in force before this test sets its own.
    EXPECT_EQ(PublishButton::ImageHost(), PublishButton::BuildImageHost());
    const auto png = Platform::Resources::LoadBytes("Sprites/UI.png");
    ASSERT_TRUE(png);
    // The handler runs on a server thread while the test body reads the list, so both sides take
    // this lock. The mutex, the list and the picture are declared before the server that refers to
    // them and therefore outlive it.
    std::mutex mutex;
    std::vector<std::string> asked;
    auto server = std::make_unique<httplib::Server>();
    // The pattern accepts any path, so a wrongly built address is still answered and recorded, and
    // then shows up in the comparison of asked paths.
    server->Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            asked.push_back(req.path);
        }
        res.set_content(std::string(png->begin(), png->end()), "image/png");
    });
    TestSupport::LoopbackServer images(std::move(server));
    ZBCore::Utils::WebImage::Reset();
    // The host ends in a slash and the settings' URI has none in front, so plain joining gives
    // "/banners/" + "police/wide.png" = "/banners/police/wide.png".
    PublishButton::SetImageHost(images.Url("/banners/"));
    settings.document = std::make_shared<ZBGameSettings::GameSettings>();
    settings.document->links = std::make_unique<ZBGameSettings::Links>();
    // The banner needs this too: without a publishing link the button hides itself.
    settings.document->links->publishingLink = std::string("https://example.com/games");
    settings.document->links->publishingBannerURI = std::string("police/wide.png");

    GameObject* bannerObject = GameObject::Create("Banner");
    auto* banner = bannerObject->AddComponent<Engine::UI::RawImage>();
    GameplayTest::Build<PublishButton>(
        "Publish", R"({"m_banner": {"ref": "Banner", "component": "UI.RawImage"}})",
        {bannerObject});
    // The download finishes on its own time, so frames are run until the texture lands. The cap of
    // 400 rounds with 5 ms sleeps gives it at least 2 s before the test gives up.
    for (int i = 0; i < 400 && !banner->texture(); ++i) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Put back ahead of the assertions, because a failed ASSERT_NE returns at once and would
    // otherwise leave later tests pointed at this server.
    PublishButton::SetImageHost(PublishButton::BuildImageHost());
    {
        std::lock_guard lock(mutex);
        EXPECT_THAT(asked, ::testing::ElementsAre("/banners/police/wide.png"));
    }
    ASSERT_NE(banner->texture(), nullptr);
    // The served picture's own width (its PNG header's), not a stand-in's.
    const int width = ((*png)[16] << 24) | ((*png)[17] << 16) | ((*png)[18] << 8) | (*png)[19];
    EXPECT_EQ(banner->texture()->width(), width);
    images.Stop();
    Platform::HttpClient::Reset();
    ZBCore::Utils::WebImage::Reset();
}

// ---- The forwarders -------------------------------------------------------------

TEST_F(SceneComponentsTest, TheForwardersPassTheNameAndTheColliderOn) {
    auto* propagator = GameObject::Create("Events")->AddComponent<EventPropagator>();
    std::vector<std::string> names;
    propagator->listeners.Subscribe([&](const std::string& name) { names.push_back(name); });
    // Called by its registered name and not directly, so the test also fails if the method cannot
    // be reached that way.
    ASSERT_TRUE(Engine::Methods::Call(*propagator, "PropagateEvent", {std::string("Footstep")}));
    EXPECT_THAT(names, ::testing::ElementsAre("Footstep"));

    GameObject* gate = GameObject::Create("Gate");
    auto* exit = gate->AddComponent<ExecuteOnTriggerExit>();
    std::vector<std::string> left;
    exit->m_events.listeners.Subscribe(
        [&](Engine::Collider& other) { left.push_back(other.gameObject().name()); });
    GameObject* car = GameObject::Create("Car");
    auto* collider = car->AddComponent<Engine::BoxCollider>();
    // Entering comes first and must leave the list empty, which shows that the later entry stems
    // from the exit. The contacts are raised by hand, so no physics step is involved.
    Engine::Contacts::TriggerEnter(*gate, *collider);
    EXPECT_TRUE(left.empty());
    Engine::Contacts::TriggerExit(*gate, *collider);
    EXPECT_THAT(left, ::testing::ElementsAre("Car"));
}

// ---- Components with one job: a frame of each and what it leaves ----------------

struct OneFrameCase {
    const char* name;
    // Takes the base fixture because OneFrameTest is declared after this struct. The lambdas cast
    // it back down, which holds because OneFrameTest is what passes itself in.
    std::function<void(SceneComponentsTest&)> run;
};
void PrintTo(const OneFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class OneFrameTest : public SceneComponentsTest,
                     public ::testing::WithParamInterface<OneFrameCase> {
public:
    // Public because the case lambdas are not members of the fixture and need a way to run a
    // frame.
    void Step() { host.Step(); }
};

TEST_P(OneFrameTest, DoesItsJob) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Components, OneFrameTest,
    ::testing::Values(
        // Turned in its own axes: -60 degrees a second about y, then -30 about x, then -12 about z.
        OneFrameCase{"TheFlareHolderTurnsInItsOwnAxes",
                     [](SceneComponentsTest& t) {
                         GameObject* flare = GameObject::Create("Flares");
                         // Starting a quarter turn off makes the object's own x and z axes differ
                         // from the world's, so turning about world axes would miss the expected
                         // rotation.
                         const Engine::Quaternion start = Engine::Quaternion::Euler(0, 90, 0);
                         flare->transform().SetRotation(start);
                         flare->AddComponent<RotateFlareHolder>();
                         static_cast<OneFrameTest&>(t).Step();
                         // Read after the step, so it is the length of the frame just run. At 0.02
                         // s the three turns would be -1.2, -0.6 and -0.24 degrees.
                         const float dt = Engine::Time::deltaTime();
                         const Engine::Quaternion expected =
                             start * Engine::Quaternion::Euler(0, -60 * dt, 0) *
                             Engine::Quaternion::Euler(-30 * dt, 0, 0) *
                             Engine::Quaternion::Euler(0, 0, -12 * dt);
                         // With a zero frame time the expected rotation would equal the start, and
                         // a component that did nothing would pass.
                         EXPECT_GT(dt, 0.0f);
                         EXPECT_LT(
                             Engine::Quaternion::Angle(flare->transform().rotation(), expected),
                             0.01f);
                     }},
        // Along a straight 300 track the point beside 75 is a quarter of the way.
        OneFrameCase{
            "TheSplinePositionIsTheNearestTrackPoint",
            [](SceneComponentsTest& t) {
                GameObject* road = GameObject::Create("Road");
                auto* spline = road->AddComponent<ZBGameplay::Spline>();
                spline->SetPoints({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}});
                // The probe is handed no spline of its own; the level, built before the frame
                // runs, is what carries the track.
                GameplayTest::Build<ChaseLevel>(
                    "ChaseLevel",
                    R"({"m_trackSpline": {"ref": "Road", "component": "ZBGameplay.Spline"}})",
                    {road});
                GameObject* probe = GameObject::Create("Probe");
                // The 4 units to the side must not count: the nearest track point is (0, 0, 75),
                // giving 75 / 300 = 0.25 as the fraction and 75 as the distance.
                probe->transform().SetPosition({4, 0, 75});
                auto* position = probe->AddComponent<DebugSplinePosition>();
                static_cast<OneFrameTest&>(t).Step();
                EXPECT_NEAR(position->m_splineTF, 0.25f, 1e-3f);
                EXPECT_NEAR(position->m_trackPos, 75.0f, 0.5f);
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The flickering light -------------------------------------------------------

TEST_F(SceneComponentsTest, TheLightReachesEachTargetInItsTimeThenDrawsTheNextInRange) {
    GameObject* lamp = GameObject::Create("Lamp");
    auto* light = lamp->AddComponent<Engine::Light>();
    light->SetIntensity(0.2f);
    auto* flicker = lamp->AddComponent<FlickerLight>();
    // Makes a host frame as long as a fixed step, so 200 frames cover the 4 s the target count
    // relies on.
    host.SetDeltaTime(Engine::Time::fixedDeltaTime());
    host.Step();  // the first frame takes the light and runs a step
    std::vector<float> targets{flicker->targetIntensity()};
    for (int i = 0; i < 200; ++i) {
        host.Step();
        // Notes a target only when it differs from the last one noted, so frames spent on the way
        // to the same target add nothing.
        if (flicker->targetIntensity() != targets.back())
            targets.push_back(flicker->targetIntensity());
    }
    ASSERT_GE(targets.size(), 3u);  // 4 s of 0.15 s legs: many targets
    EXPECT_EQ(targets.front(), 1.0f);
    // Starts at 1 because the first target is the fixed 1.0 checked above; the range of 0.5 to 2.3
    // applies to the drawn ones.
    for (std::size_t i = 1; i < targets.size(); ++i) {
        EXPECT_GE(targets[i], 0.5f);
        EXPECT_LE(targets[i], 2.3f);
    }
    // The lower bound is the lamp's starting intensity, not the 0.5 of the drawn targets; the
    // upper one is the highest target, so overshooting it would fail.
    EXPECT_GE(light->intensity(), 0.2f);
    EXPECT_LE(light->intensity(), 2.3f);
}

// ---- The clothing re-binding ----------------------------------------------------

TEST_F(SceneComponentsTest, ABoneTheSkeletonLacksLeavesAnEmptySlotAndIsLogged) {
    std::vector<std::string> logged;
    // The message arrives as a view, so it is copied into a string before being kept.
    Platform::Log::SetSink([&](Platform::LogLevel, std::string_view, std::string_view message) {
        logged.emplace_back(message);
    });
    GameObject* body = GameObject::Create("Body");
    GameObject* hips = GameObject::Create("Hips", body);
    GameObject* head = GameObject::Create("Head", hips);
    auto* skin = body->AddComponent<Engine::SkinnedMeshRenderer>();
    skin->SetBones({&hips->transform(), &head->transform()});

    GameObject* jacket = GameObject::Create("Jacket");
    GameObject* jacketHead = GameObject::Create("Head", jacket);
    GameObject* tail = GameObject::Create("Tail", jacket);
    auto* clothing = jacket->AddComponent<Engine::SkinnedMeshRenderer>();
    // The jacket has its own "Head", a different object from the body's, and a "Tail" with no
    // counterpart there.
    clothing->SetBones({&jacketHead->transform(), &tail->transform()});
    auto* fix = jacket->AddComponent<ClothingFix>();
    fix->targetSkin = skin;
    fix->Fix();
    // Slot 0 now points at the body's head, matched by name. Slot 1 stays as a null entry and is
    // not removed, since skin weights refer to bones by index and a shorter list would shift them.
    EXPECT_THAT(clothing->bones(), ::testing::ElementsAre(&head->transform(), nullptr));
    EXPECT_THAT(logged, ::testing::Contains("Unable to map bone \"Tail\" to target skeleton."));
    EXPECT_THAT(logged, ::testing::Contains("Get Bones\nHips\nHead"));
    // The sink holds a reference to the local list, so it must be taken out before that list goes
    // out of scope.
    Platform::Log::SetSink(nullptr);
}

}  // namespace
