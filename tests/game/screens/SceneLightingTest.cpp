// The level's lighting over the chase and police loads (render settings, sun, fog and the main
// scene light), the lighting field of a level, and the function-key sun turner.

#include "game/flow/GameFlowTestSupport.h"

#include "game/flow/LevelManager.h"
#include "game/flow/LightingScriptable.h"
#include "game/flow/SceneLighting.h"
#include "game/screens/SunControl.h"
#include "platform/engine/DataAssets.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::RenderSettings;
using GameFlowTest::Level;

// Every value differs from the render settings' defaults and from Earlier().
LightingScriptable Asset() {
    LightingScriptable a;
    // Each call creates a new material, and the skybox is later compared by address. The test must
    // therefore call this function once and copy the result into the level, not call it a second
    // time.
    a.skybox.shared = Engine::Material::Create({0.5f, 0.7f, 0.9f}, "Sky");
    a.ambientMode = RenderSettings::AmbientMode::Trilight;
    a.ambientSkyColor = {0.6f, 0.7f, 0.8f, 1.0f};
    a.ambientEquatorColor = {0.4f, 0.45f, 0.5f, 1.0f};
    a.ambientGroundColor = {0.3f, 0.25f, 0.2f, 1.0f};
    // Differs from the reflection intensity of 0.3 below, so a mix-up of the two fields would be
    // noticed.
    a.ambientIntensity = 0.7f;
    a.reflectionMode = RenderSettings::DefaultReflectionMode::Custom;
    a.reflectonResolution = 256;
    a.reflectionIntensity = 0.3f;
    a.reflectionBounces = 3;
    a.fogEnabled = true;
    a.fogColor = {0.75f, 0.8f, 0.85f, 1.0f};
    a.fogMode = RenderSettings::FogMode::Exponential;
    a.fogStart = 12.0f;
    a.fogEnd = 90.0f;
    return a;
}

// What an earlier scene left in the render settings.
struct Earlier {
    // Filled in by the fixture's SetUp, since the skybox and the sun need live objects; both
    // pointers are borrowed.
    Engine::Material* skybox = nullptr;
    Engine::Light* sun = nullptr;
    static constexpr Color AMBIENT{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FOG{0.2f, 0.0f, 0.0f, 1.0f};

    // Writes a full set of values, so that whatever a load leaves alone can be recognised
    // afterwards. The skybox and the sun must be set before the call.
    void Write() const {
        RenderSettings::SetSkybox(skybox);
        RenderSettings::SetSun(sun);
        RenderSettings::SetAmbientMode(RenderSettings::AmbientMode::Flat);
        RenderSettings::SetAmbientSkyColor(AMBIENT);
        RenderSettings::SetAmbientEquatorColor(AMBIENT);
        RenderSettings::SetAmbientGroundColor(AMBIENT);
        RenderSettings::SetAmbientIntensity(2.0f);
        RenderSettings::SetDefaultReflectionMode(RenderSettings::DefaultReflectionMode::Skybox);
        RenderSettings::SetDefaultReflectionResolution(64);
        RenderSettings::SetReflectionIntensity(1.5f);
        RenderSettings::SetReflectionBounces(2);
        // Fog starts switched on, which lets a load that turns it off be told from one that does
        // not touch it.
        RenderSettings::SetFog(true);
        RenderSettings::SetFogColor(FOG);
        RenderSettings::SetFogMode(RenderSettings::FogMode::Linear);
        RenderSettings::SetFogStartDistance(1.0f);
        RenderSettings::SetFogEndDistance(5.0f);
    }
};

enum class Load { Chase, Police };
enum class Sky { Earlier, Asset };
// Off has to be separate from Earlier because the earlier state has fog on; it is what a chase
// with an asset leaves behind.
enum class Fog { Earlier, Off, Asset };
// Own is the light below the lighting component's object. Once a police load has set it, a later
// chase keeps it.
enum class Sun { Earlier, Own };

struct LightingCase {
    const char* name;
    bool hasAsset;
    bool mainLightStartsOn;
    std::vector<Load> loads;
    Sky sky;
    Fog fog;
    Sun sun;
    bool mainLightOn;
    // The default lets the rows that keep the component leave this field out of their
    // initialisers.
    bool destroyFirst = false;  // the component is gone before the loads
};
void PrintTo(const LightingCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneLightingTest : public GameFlowTest::GameFlowFixture,
                          public ::testing::WithParamInterface<LightingCase> {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        // A separate object with no tie to the lighting component's object, so it can still be
        // checked in the row that destroys that object.
        m_mainLight = Engine::GameObject::Create("MainLight")->AddComponent<Engine::Light>();
        m_earlier.sun = Engine::GameObject::Create("OldSun")->AddComponent<Engine::Light>();
        m_earlier.skybox = Engine::Material::Create(Color::black(), "OldSky");
        // The sun is a child's light, so the search must look below the component's object.
        Engine::GameObject* root = Engine::GameObject::Create("SceneLighting");
        m_ownLight = Engine::GameObject::Create("PoliceSun", root)->AddComponent<Engine::Light>();
        // Added after the child light, so the light is there whenever the component looks for it.
        m_lighting = root->AddComponent<SceneLighting>();
        m_lighting->SetMainSceneLight(m_mainLight);
    }
    void TearDown() override {
        // The render settings are static and would carry over into the next test. They are cleared
        // first because they may still point to this test's lights and sky.
        RenderSettings::Reset();
        GameFlowFixture::TearDown();
    }

    void Play(Load load) {
        if (load == Load::Chase)
            LevelManager::Instance()->LoadCurrentLevel({});
        else
            LevelManager::Instance()->LoadKeldorCopScene();
        // Three frames let the scene load and its listeners finish before the next load or the
        // checks.
        Settle(3);
    }

    static void ExpectAssetSky(const LightingScriptable& a) {
        EXPECT_EQ(RenderSettings::skybox(), a.skyboxMaterial());
        EXPECT_EQ(RenderSettings::ambientMode(), a.ambientMode);
        EXPECT_EQ(RenderSettings::ambientSkyColor(), a.ambientSkyColor);
        EXPECT_EQ(RenderSettings::ambientEquatorColor(), a.ambientEquatorColor);
        EXPECT_EQ(RenderSettings::ambientGroundColor(), a.ambientGroundColor);
        EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), a.ambientIntensity);
        EXPECT_EQ(RenderSettings::defaultReflectionMode(), a.reflectionMode);
        EXPECT_EQ(RenderSettings::defaultReflectionResolution(), a.reflectonResolution);
        EXPECT_FLOAT_EQ(RenderSettings::reflectionIntensity(), a.reflectionIntensity);
        EXPECT_EQ(RenderSettings::reflectionBounces(), a.reflectionBounces);
    }
    void ExpectEarlierSky() const {
        // The expected values repeat the ones Earlier::Write puts in, so the two have to be
        // changed together.
        EXPECT_EQ(RenderSettings::skybox(), m_earlier.skybox);
        EXPECT_EQ(RenderSettings::ambientMode(), RenderSettings::AmbientMode::Flat);
        EXPECT_EQ(RenderSettings::ambientSkyColor(), Earlier::AMBIENT);
        EXPECT_FLOAT_EQ(RenderSettings::ambientIntensity(), 2.0f);
        EXPECT_EQ(RenderSettings::defaultReflectionResolution(), 64);
        EXPECT_FLOAT_EQ(RenderSettings::reflectionIntensity(), 1.5f);
        EXPECT_EQ(RenderSettings::reflectionBounces(), 2);
    }

    Engine::Light* m_mainLight = nullptr;
    Engine::Light* m_ownLight = nullptr;
    SceneLighting* m_lighting = nullptr;
    Earlier m_earlier;
};

TEST_P(SceneLightingTest, EachLoadLeavesTheLevelsLighting) {
    const LightingCase& c = GetParam();
    const LightingScriptable asset = Asset();
    LevelData level = Level("level_1");
    // The level gets a copy, so the values compared below stay as they were even if the game
    // changed the level's own.
    if (c.hasAsset) level.lightingData = std::make_shared<LightingScriptable>(asset);
    LevelManager::Instance()->SetPackagedLevels({level});
    // The starting state makes a change visible: a chase with an asset starts with the light off
    // and must end with it on, while a chase without one starts with it off and must leave it so.
    m_mainLight->SetEnabled(c.mainLightStartsOn);
    m_earlier.Write();
    if (c.destroyFirst) {
        // Takes the whole object away, the child sun included. The main light and the old sun
        // stand on objects of their own and stay for the checks.
        Engine::GameObject::Destroy(&m_lighting->gameObject());
        Settle(1);
    }

    // All the loads run before the first check, so a row describes the state after its last load
    // and not the steps between.
    for (Load load : c.loads)
        Play(load);

    if (c.sky == Sky::Asset) {
        ExpectAssetSky(asset);
    } else {
        ExpectEarlierSky();
    }
    switch (c.fog) {
        case Fog::Earlier:
            EXPECT_TRUE(RenderSettings::fog());
            EXPECT_EQ(RenderSettings::fogColor(), Earlier::FOG);
            EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 5.0f);
            break;
        // Only the switch is checked here, since colour and distances have no effect while fog is
        // off.
        case Fog::Off:
            EXPECT_FALSE(RenderSettings::fog());
            break;
        case Fog::Asset:
            EXPECT_TRUE(RenderSettings::fog());
            EXPECT_EQ(RenderSettings::fogColor(), asset.fogColor);
            EXPECT_EQ(RenderSettings::fogMode(), asset.fogMode);
            EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), asset.fogStart);
            EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), asset.fogEnd);
            break;
    }
    // The own light's pointer is compared and never dereferenced, because in the destroyed row
    // that light no longer exists.
    EXPECT_EQ(RenderSettings::sun(), c.sun == Sun::Own ? m_ownLight : m_earlier.sun);
    EXPECT_EQ(m_mainLight->enabled(), c.mainLightOn);
}

// Over chase, police and chase, the police load brings the asset's fog and the own sun and turns
// the main light off. The second chase turns fog off and the main light on again but leaves the
// sun. Without an asset the police load still turns the main light off, while a chase changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Loads, SceneLightingTest,
    ::testing::Values(LightingCase{.name = "ChaseTakesTheSkyWithoutFogAndTheMainLight",
                                   .hasAsset = true,
                                   .mainLightStartsOn = false,
                                   .loads = {Load::Chase},
                                   .sky = Sky::Asset,
                                   .fog = Fog::Off,
                                   .sun = Sun::Earlier,
                                   .mainLightOn = true},
                      LightingCase{.name = "PoliceSceneAddsItsOwnSunAndTheAssetsFog",
                                   .hasAsset = true,
                                   .mainLightStartsOn = true,
                                   .loads = {Load::Chase, Load::Police},
                                   .sky = Sky::Asset,
                                   .fog = Fog::Asset,
                                   .sun = Sun::Own,
                                   .mainLightOn = false},
                      LightingCase{.name = "PoliceSceneWithoutAnAssetStillSwitchesTheMainLightOff",
                                   .hasAsset = false,
                                   .mainLightStartsOn = true,
                                   .loads = {Load::Chase, Load::Police},
                                   .sky = Sky::Earlier,
                                   .fog = Fog::Earlier,
                                   .sun = Sun::Earlier,
                                   .mainLightOn = false},
                      LightingCase{.name = "ChaseWithoutAnAssetLeavesEverything",
                                   .hasAsset = false,
                                   .mainLightStartsOn = false,
                                   .loads = {Load::Chase},
                                   .sky = Sky::Earlier,
                                   .fog = Fog::Earlier,
                                   .sun = Sun::Earlier,
                                   .mainLightOn = false},
                      LightingCase{.name = "TheNextChaseSwitchesFogOffAndTheMainLightOn",
                                   .hasAsset = true,
                                   .mainLightStartsOn = true,
                                   .loads = {Load::Chase, Load::Police, Load::Chase},
                                   .sky = Sky::Asset,
                                   .fog = Fog::Off,
                                   .sun = Sun::Own,
                                   .mainLightOn = true},
                      LightingCase{.name = "AGoneComponentHearsNoLoad",
                                   .hasAsset = true,
                                   .mainLightStartsOn = true,
                                   .loads = {Load::Chase, Load::Police},
                                   .sky = Sky::Earlier,
                                   .fog = Fog::Earlier,
                                   .sun = Sun::Earlier,
                                   .mainLightOn = true,
                                   .destroyFirst = true}),
    [](const auto& info) { return std::string(info.param.name); });

// The level's lighting field, as level files write it (a skybox is a render material).
class LevelLightingFieldTest : public GameFlowTest::GameFlowFixture {
protected:
    void CaptureLog() {
        // The message comes as a view that need not outlive the call, so it is copied into a
        // string. Lines logged before this call are not kept, which is why the tests make it
        // first.
        Platform::Log::SetSink([this](Platform::LogLevel, std::string_view,
                                      std::string_view message) { m_log.emplace_back(message); });
    }
    std::vector<std::string> m_log;
};

TEST_F(LevelLightingFieldTest, ThePackagedFirstLevelCarriesItsLighting) {
    CaptureLog();
    const auto level = Engine::DataAssets::Load<LevelData>("Levels/level_1");
    // Both pointer checks are fatal because the lines after them dereference the level and its
    // lighting.
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->lightingData);
    const LightingScriptable& lighting = *level->lightingData;
    ASSERT_NE(lighting.skyboxMaterial(), nullptr);
    EXPECT_EQ(lighting.ambientMode, RenderSettings::AmbientMode::Trilight);
    EXPECT_FALSE(lighting.fogEnabled) << "the first level's day is clear";
    // The two intensities differ in the level's data, so a reader that filled both fields from one
    // value would fail here.
    EXPECT_NE(lighting.reflectionIntensity, lighting.ambientIntensity);
    EXPECT_THAT(m_log, ::testing::IsEmpty());
}

struct FieldCase {
    const char* name;
    // The value as it would stand in a level file, so a path carries its own quotes while null and
    // 3 stand bare.
    const char* json;
    bool set;
    const char* logged;  // "" for nothing
};
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class LightingFieldValueTest : public LevelLightingFieldTest,
                               public ::testing::WithParamInterface<FieldCase> {};

TEST_P(LightingFieldValueTest, ReadsAPathOrLeavesTheLevelWithout) {
    const FieldCase& c = GetParam();
    CaptureLog();
    LevelData level;
    Engine::FieldContext ctx("test");
    // The row's text is joined in without quotes of its own, so the row with 3 parses as
    // {"lightingData": 3} and tests a number, not a string.
    Engine::FieldCodec<LevelData>::Read(
        nlohmann::json::parse(std::string(R"({"lightingData": )") + c.json + "}"), level, ctx);
    // Runs the work the read has put off. The checks come after it, so that a field filled late or
    // a message logged late is still seen.
    ctx.RunDeferred();

    // A shared pointer turns into a bool only on explicit request, hence the cast for the
    // comparison.
    EXPECT_EQ(static_cast<bool>(level.lightingData), c.set);
    if (*c.logged) {
        // Other lines may stand beside the expected one; a row that expects no message needs a
        // fully empty log.
        EXPECT_THAT(m_log, ::testing::Contains(::testing::HasSubstr(c.logged)));
    } else {
        EXPECT_THAT(m_log, ::testing::IsEmpty());
    }
}

// Null leaves the level without lighting and says nothing, while the three bad values do the same
// and each log their own reason. "Levels/level_1" is packaged, so that row is turned down for its
// type and not for a failed lookup.
INSTANTIATE_TEST_SUITE_P(
    Values, LightingFieldValueTest,
    ::testing::Values(FieldCase{"PackagedPath", R"("Lighting/CityDay")", true, ""},
                      FieldCase{"Null", "null", false, ""},
                      FieldCase{"MissingAsset", R"("Lighting/NoSuchSky")", false, "not packaged"},
                      FieldCase{"AssetOfAnotherType", R"("Levels/level_1")", false,
                                "not a LightingScriptable"},
                      FieldCase{"NotAPath", "3", false, "expected a lighting asset's path"}),
    [](const auto& info) { return std::string(info.param.name); });

// SunControl on an object turned a quarter about Y, so its own axes are not the world's.
struct SunKeyCase {
    const char* name;
    Engine::KeyCode key;
    Engine::Vector3 turn;  // degrees about its own axes after one second held
};
void PrintTo(const SunKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class SunControlTest : public GameplayTest::GameplayFixture,
                       public ::testing::WithParamInterface<SunKeyCase> {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        m_sun = Engine::GameObject::Create("Sun");
        // The quarter turn moves the X and Z axes but leaves Y in place, so the difference between
        // own and world axes shows in the rows for F2, F3, F6 and F7.
        m_sun->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        m_sun->AddComponent<SunControl>();
        // One frame passes before a test reads the starting rotation or queues a key.
        frames.Step();
    }
    void TearDown() override {
        // The time scale is static and one of the tests halves it, so it is put back for the tests
        // that follow.
        Engine::Time::SetTimeScale(1.0f);
        GameplayFixture::TearDown();
    }

    // Holds the key for `seconds` of frames, then lets it go.
    void Hold(Engine::KeyCode key, double seconds) {
        Engine::Input::QueueEvent(Engine::InputEvent::KeyDown(key));
        // The small margin guards against rounding in the sum. At 60 frames a second, for example,
        // sixty additions may end just below 1.0, and without the margin a 61st frame would turn
        // the object further.
        for (double t = 0.0; t < seconds - 1e-6; t += frames.deltaTime())
            frames.Step();
        // The release is queued like the press, so frames have to follow before the key counts as
        // up and the rotation can be read.
        Engine::Input::QueueEvent(Engine::InputEvent::KeyUp(key));
        frames.Step();
        frames.Step();
    }

    static void ExpectRotation(const Engine::Quaternion& actual,
                               const Engine::Quaternion& expected) {
        // Compares the angle between the rotations, because one rotation can be written as several
        // sets of Euler angles. The limit is strict: at 60 frames a second one frame turns 5 / 60,
        // about 0.08 degrees, so a single frame too many would fail.
        EXPECT_LT(Engine::Quaternion::Angle(actual, expected), 0.01f)
            << "turned to " << actual.eulerAngles().x << ", " << actual.eulerAngles().y << ", "
            << actual.eulerAngles().z;
    }

    Engine::GameObject* m_sun = nullptr;
};

TEST_P(SunControlTest, AHeldKeyTurnsFiveDegreesASecondAboutItsOwnAxis) {
    const SunKeyCase& c = GetParam();
    const Engine::Quaternion start = m_sun->transform().rotation();

    Hold(c.key, 1.0);

    // With the turn on the right of the product it acts about the object's own axes; the other
    // order would turn it about the world's.
    ExpectRotation(m_sun->transform().rotation(), start * Engine::Quaternion::Euler(c.turn));
}

// The keys come in pairs, one for each direction about an axis: F2 and F3 for X, F4 and F5 for Y,
// F6 and F7 for Z. Five degrees a second over one second gives the 5 in each row.
INSTANTIATE_TEST_SUITE_P(Keys, SunControlTest,
                         ::testing::Values(SunKeyCase{"F2", Engine::KeyCode::F2, {5, 0, 0}},
                                           SunKeyCase{"F3", Engine::KeyCode::F3, {-5, 0, 0}},
                                           SunKeyCase{"F4", Engine::KeyCode::F4, {0, 5, 0}},
                                           SunKeyCase{"F5", Engine::KeyCode::F5, {0, -5, 0}},
                                           SunKeyCase{"F6", Engine::KeyCode::F6, {0, 0, 5}},
                                           SunKeyCase{"F7", Engine::KeyCode::F7, {0, 0, -5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunControlTest, TheTurnFollowsScaledTime) {
    const Engine::Quaternion start = m_sun->transform().rotation();
    Engine::Time::SetTimeScale(0.5f);

    // The key is still held for one second of frames, but at half scale only half of it counts: 5
    // * 0.5 = 2.5 degrees.
    Hold(Engine::KeyCode::F2, 1.0);

    ExpectRotation(m_sun->transform().rotation(), start * Engine::Quaternion::Euler({2.5f, 0, 0}));
}

TEST_F(SunControlTest, F1PutsTheRotationBackToZero) {
    Hold(Engine::KeyCode::F1, 0.25);

    // SetUp left the object at 90 degrees about Y, so identity is a real change here and not the
    // state it started in.
    ExpectRotation(m_sun->transform().rotation(), Engine::Quaternion::identity());
}

}  // namespace
