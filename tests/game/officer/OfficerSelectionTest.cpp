// Officer selection over the packaged selection stage and character-select
// screen: what a first run shows, picking officers by tapping their screen
// points, the skin-tone arrows and the materials they put on the parts, the
// confirmation's hand-over to the start screen, the stage's life over a
// level, and the cosmetic parts' and icons' choices.

#include "game/flow/GameFlowTestSupport.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/PopUpTransition.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/officer/CharacterSelectController.h"
#include "game/officer/CharacterSelectManager.h"
#include "game/officer/CharacterSelectScreen.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "game/officer/CosmeticImageAssigner.h"
#include "game/officer/CosmeticItem.h"
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/UnlockManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteSheet.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Officer = CharacterSelectionOfficer;
using ZBGameplay::GameProgressManager;

// Boots a headless game around the packaged officer stage, drives it with made-up touches, button
// handlers and raised events, and reads back saved values, animations, active flags and materials.
// A tap selects an officer on the stage, Continue saves the gender and announces it, and the
// cameras and screens then change over time, so frames have to be stepped between checks. Saved
// values are the shared state: most parts read them when they start, so a test writes them before
// it calls Boot. Tests of the static queries, the police cop and the icons run without the stage.
constexpr const char* STAGE = "CharacterSelectManager/CharacterSelection";
constexpr const char* MALE_PICK = "GenderSelect/OfficerMale";
constexpr const char* FEMALE_PICK = "GenderSelect/OfficerFemale";

// The game's opening scene as far as officer selection goes: the game
// canvas, the manager with the packaged stage, and the game manager's
// start-up (which loads the chase and shows the first screen).
class OfficerFixture : public GameFlowTest::GameManagerFixture {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        // The packaged stage carries cameras and officers to be tapped, so these component types
        // are registered before Boot instantiates it.
        Engine::RegisterPhysicsTypes();
        Engine::RegisterCameraTypes();
        ZBCore::UI::PopUpBase::Reset();
        // Both listeners only record: skinToneEvents counts raises, and confirmed keeps one text
        // per raise in order, for example MALE on for type MALE with active true.
        GameplayEvents::SkinToneChangedEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                       [this] { ++skinToneEvents; });
        GameplayEvents::CharacterSelectConfirmed.Subscribe(
            ZBCore::Events::SubscriberId::Key(this),
            [this](Officer::OfficerType type, bool active) {
                confirmed.push_back(std::string(Officer::TypeName(type)) +
                                    (active ? " on" : " off"));
            });
    }
    void TearDown() override {
        ZBCore::UI::PopUpBase::Reset();
        GameManagerFixture::TearDown();
    }

    // Builds the manager and its stage as the opening scene does, then starts the game manager.
    void Boot() {
        // The manager stays off while its stage is hung under it and its references are filled in,
        // so it first wakes with both set. The game manager starts after that because its start-up
        // shows the first screen. SetUp leaves this call to the tests so that they can write saved
        // values first.
        Engine::GameObject* manager = Engine::GameObject::Create("CharacterSelectManager");
        manager->SetActive(false);
        Engine::GameObject* stage =
            Engine::Templates::Instantiate("Prefabs/Officer/CharacterSelection", manager);
        // An ASSERT in a helper ends only the helper; the failure is recorded, but the calling
        // test carries on.
        ASSERT_NE(stage, nullptr);
        m_stage = stage;
        // The references are found by path from the manager given as root, so the names of the
        // manager and the stage are part of them. The first takes the stage object, the second the
        // controller component on that same object.
        ASSERT_TRUE(GameplayTest::SetFields(
            *manager->AddComponent<CharacterSelectManager>(),
            R"({"m_characterSelection": {"ref": "CharacterSelectManager/CharacterSelection"},
                "m_charSelectController": {"ref": "CharacterSelectManager/CharacterSelection",
                                           "component": "CharacterSelectController"}})",
            {manager}));
        manager->SetActive(true);
        StartManager();
        Settle();
    }

    Engine::GameObject& Stage() const { return *m_stage; }
    Engine::GameObject* Part(const std::string& path) const {
        // Also finds parts that are switched off, which the activeSelf checks rely on. An unknown
        // path gives null; Pick, PickAnimation and SkinOf use the result unchecked, so they need a
        // path that exists.
        Engine::Transform* t = m_stage->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    Officer& Pick(const char* path) const { return *Part(path)->GetComponent<Officer>(); }
    std::string PickAnimation(const char* path) const {
        return Part(path)->GetComponent<ZBCore::UI::UIAnimator>()->GetCurrentAnim();
    }
    static CharacterSelectScreen* SelectScreen() {
        // Null when another screen is current, so a null result doubles as the sign that the
        // select screen is gone. ContinueShown and ScreenButton need it to be current.
        return dynamic_cast<CharacterSelectScreen*>(
            ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    }
    static bool ContinueShown() {
        Engine::Transform* t = SelectScreen()->transform().Find("ContinueButton");
        return t && t->gameObject().activeInHierarchy();
    }

    // The officer's chest on the screen, as the main camera shows it.
    Engine::Vector2 ChestOf(const char* path) const {
        Engine::Camera* camera = Engine::Camera::main();
        // EXPECT with an early return, because ASSERT cannot be used in a function that returns a
        // value. The point (-1, -1) lies off the screen.
        EXPECT_NE(camera, nullptr);
        if (!camera) return {-1.0f, -1.0f};
        // The officer's position is raised by 1.1 units so that the tap meets the body and not the
        // point the officer stands on.
        const Engine::Vector3 chest =
            Part(path)->transform().position() + Engine::Vector3(0.0f, 1.1f, 0.0f);
        const Engine::Vector3 screen = camera->WorldToScreenPoint(chest);
        return {screen.x, screen.y};
    }
    // A finger down and up at the point, seen by the input and by the UI's event system in
    // the same frames, as the app routes a touch.
    void TapAt(Engine::Vector2 point) {
        // Both queues get the press before the frame runs, so the officer and the UI see the same
        // touch together. The release waits for the next frame, which makes a whole tap 1 + 1 + 15
        // = 17 frames; the timing in the confirmation test counts on it.
        Engine::Input::QueueEvent({Engine::InputEvent::Kind::TouchDown, 0, point});
        Engine::UI::EventSystem::QueuePointerDown(point);
        host.Step();
        Engine::Input::QueueEvent({Engine::InputEvent::Kind::TouchUp, 0, point});
        Engine::UI::EventSystem::QueuePointerUp(point);
        host.Step();
        Seconds(0.25f);  // past the moves' cross-fade
    }
    // The point is projected anew for each tap, since officers move when picked and the live
    // camera can change.
    void Tap(const char* path) { TapAt(ChestOf(path)); }
    // The select screen's button that calls `method`, or null.
    static Engine::UI::Button* ScreenButton(const char* method) {
        // Buttons are matched by the method their stored click calls, not by object name, so a
        // renamed object is still found. The first match wins.
        for (Engine::UI::Button* button :
             SelectScreen()->gameObject().GetComponentsInChildren<Engine::UI::Button>())
            for (const Engine::PersistentCall& call : button->persistentCalls().calls)
                if (call.method == method) return button;
        return nullptr;
    }

    void Seconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame at 60 a second, where a plain cast could lose one
        // to float error: 0.25 gives 15, 0.6 gives 36 and 2.1 gives 126.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            host.Step();
    }

    // The material a skinned part and each of its pieces wear ("<mixed>" when they differ).
    std::string SkinOf(const std::string& path) const {
        // Materials are compared by pointer, so each piece has to share the part's own material,
        // and an equal copy counts as mixed. The markers in angle brackets match no expected name,
        // so a failure tells which check stopped it.
        auto* skin = Part(path)->GetComponent<Engine::SkinnedMeshRenderer>();
        Engine::Material* material = skin ? skin->sharedMaterial() : nullptr;
        if (!material) return "<none>";
        if (skin->parts().size() != 3) return "<not 3 pieces>";
        for (Engine::MeshRenderer* piece : skin->parts())
            if (piece->sharedMaterial() != material) return "<mixed>";
        return material->name();
    }

    // Counted from SetUp on, so the checks for exactly 1 after a press also show that Boot raises
    // none.
    int skinToneEvents = 0;
    std::vector<std::string> confirmed;

private:
    Engine::GameObject* m_stage = nullptr;
};

// Who counts as chosen.

struct ChoiceCase {
    const char* name;
    int level;
    const char* gender;
    bool noGenderSelected;
    bool isMale;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class ChoiceTest : public OfficerFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, ReadsTheSavedGenderAndLevel) {
    const ChoiceCase& c = GetParam();
    GameProgressManager::Instance()->OverrideLevel(c.level);
    Zembra::SetString(BucketGameplay::GENDER, c.gender);
    EXPECT_EQ(CharacterSelectManager::NoGenderSelected(), c.noGenderSelected);
    EXPECT_EQ(CharacterSelectManager::IsMale(), c.isMale);
    EXPECT_EQ(CharacterSelectManager::HasSelectedChar(), *c.gender != '\0');
}

// Level and gender together decide the first run: an empty gender counts as not selected at level
// 0 but not at level 3, while HasSelectedChar follows the gender alone. IsMale is true in both
// cases, so male is the body used when nothing is saved.
INSTANTIATE_TEST_SUITE_P(Saves, ChoiceTest,
                         ::testing::Values(ChoiceCase{.name = "FirstRun",
                                                      .level = 0,
                                                      .gender = "",
                                                      .noGenderSelected = true,
                                                      .isMale = true},
                                           ChoiceCase{.name = "LaterLevelNoGender",
                                                      .level = 3,
                                                      .gender = "",
                                                      .noGenderSelected = false,
                                                      .isMale = true},
                                           ChoiceCase{.name = "Female",
                                                      .level = 0,
                                                      .gender = "FEMALE",
                                                      .noGenderSelected = false,
                                                      .isMale = false},
                                           ChoiceCase{.name = "Male",
                                                      .level = 2,
                                                      .gender = "MALE",
                                                      .noGenderSelected = false,
                                                      .isMale = true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first run.

TEST_F(OfficerFixture, AFirstRunShowsCharacterSelectThroughTheGenderCamera) {
    Boot();
    ASSERT_NE(SelectScreen(), nullptr) << TopScreen();
    EXPECT_FALSE(ContinueShown());
    auto* controller = Stage().GetComponent<CharacterSelectController>();
    ASSERT_NE(controller, nullptr);
    auto* gender = Part("GenderSelect/GenderCam")->GetComponent<Engine::VirtualCamera>();
    auto* player = Part("PlayerCam")->GetComponent<Engine::VirtualCamera>();
    // The camera with the higher priority is live, so 10 against 9 shows the pick officers;
    // changing either number can flip the view.
    EXPECT_EQ(gender->priority(), 10);
    EXPECT_EQ(player->priority(), 9);
    EXPECT_TRUE(gender->isLive());
    EXPECT_TRUE(Part(MALE_PICK)->activeInHierarchy());
    EXPECT_TRUE(Part(FEMALE_PICK)->activeInHierarchy());
}

TEST_F(OfficerFixture, AChosenOfficerStartsOnThePlayerCameraWithoutPickOfficers) {
    // Saved before Boot, because the start-up reads it to decide whether character select is shown
    // at all.
    Zembra::SetString(BucketGameplay::GENDER, "FEMALE");
    Boot();
    EXPECT_EQ(SelectScreen(), nullptr);
    EXPECT_TRUE(Part("PlayerCam")->GetComponent<Engine::VirtualCamera>()->isLive());
    // activeSelf shows that the pick officers themselves were switched off, not merely a parent of
    // theirs.
    EXPECT_FALSE(Part(MALE_PICK)->activeSelf());
    EXPECT_FALSE(Part(FEMALE_PICK)->activeSelf());
    // The home officer wears the saved body.
    EXPECT_TRUE(Part("HomeScreenOfficer/Female/Skin")->activeSelf());
    EXPECT_FALSE(Part("HomeScreenOfficer/Male/Skin")->activeSelf());
}

// Picking by tapping.

TEST_F(OfficerFixture, TappingFemaleThenMaleLeavesOnlyTheMaleSteppedForward) {
    Boot();
    // One tap selects the officer, brings up Continue, and switches the home officer to the same
    // body before anything is confirmed.
    Tap(FEMALE_PICK);
    EXPECT_TRUE(Pick(FEMALE_PICK).isSelected());
    EXPECT_EQ(PickAnimation(FEMALE_PICK), "HumanoidSelection-StepForward 0");
    EXPECT_TRUE(ContinueShown());
    EXPECT_EQ(SelectScreen()->selected(), Officer::FEMALE);
    EXPECT_TRUE(Part("HomeScreenOfficer/Female/Skin")->activeSelf());

    Tap(MALE_PICK);
    EXPECT_TRUE(Pick(MALE_PICK).isSelected());
    // Selection is exclusive: picking the male clears the female, who steps back, while Continue
    // stays up because somebody is still selected.
    EXPECT_FALSE(Pick(FEMALE_PICK).isSelected());
    EXPECT_EQ(PickAnimation(MALE_PICK), "HumanoidSelection-StepForward 0");
    EXPECT_EQ(PickAnimation(FEMALE_PICK), "HumanoidSelection-StepBack 0");
    EXPECT_TRUE(ContinueShown());
    EXPECT_EQ(SelectScreen()->selected(), Officer::MALE);
    // The stage's body follows the tap.
    EXPECT_TRUE(Part("HomeScreenOfficer/Male/Skin")->activeSelf());
    EXPECT_FALSE(Part("HomeScreenOfficer/Female/Skin")->activeSelf());

    // A second tap on the selected one changes nothing.
    Tap(MALE_PICK);
    EXPECT_TRUE(Pick(MALE_PICK).isSelected());
    EXPECT_EQ(PickAnimation(MALE_PICK), "HumanoidSelection-StepForward 0");
}

TEST_F(OfficerFixture, TapsAreIgnoredWhileAPopUpIsOpen) {
    Boot();
    // Showing the pop-up and checking that it counts as active ties the ignored tap to it; the
    // same tap picks the officer when none is open.
    ASSERT_NE(ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME),
              nullptr);
    ASSERT_TRUE(ZBCore::UI::PopUpBase::IsTherePopupActive());
    Tap(MALE_PICK);
    EXPECT_FALSE(Pick(MALE_PICK).isSelected());
    EXPECT_FALSE(ContinueShown());
}

TEST_F(OfficerFixture, TapsBesideTheOfficersSelectNobody) {
    Boot();
    const Engine::Vector2 corner(5.0f, 5.0f);
    // Only a press is sent, and only to the input, so the UI cannot be what stops it.
    Engine::Input::QueueEvent({Engine::InputEvent::Kind::TouchDown, 0, corner});
    host.Step();
    EXPECT_FALSE(Pick(MALE_PICK).isSelected());
    EXPECT_FALSE(Pick(FEMALE_PICK).isSelected());
}

// A tap on an officer after other presses on the screen: the UI takes the frame's press only
// after the officer has looked at it.

struct TapAfterCase {
    const char* name;
    const char* pressedFirst;  // the screen button pressed before, or null
    bool coveredByAButton;     // a button lies over the whole screen, so over the officer
    bool picked;
};
void PrintTo(const TapAfterCase& c, std::ostream* os) {
    *os << c.name;
}

class TapAfterTest : public OfficerFixture, public ::testing::WithParamInterface<TapAfterCase> {};

TEST_P(TapAfterTest, TheFirstTapOnTheOfficerCountsUnlessAButtonTakesIt) {
    const TapAfterCase& c = GetParam();
    Boot();
    ASSERT_NE(SelectScreen(), nullptr);
    if (c.pressedFirst) {
        Engine::UI::Button* arrow = ScreenButton(c.pressedFirst);
        ASSERT_NE(arrow, nullptr) << c.pressedFirst;
        TapAt(Engine::UI::EventSystem::CenterOf(arrow->gameObject()));
        ASSERT_EQ(skinToneEvents, 1) << "the arrow was pressed";
        // The arrow must still be the selected UI object when the officer is tapped, otherwise the
        // case would not show that an earlier selection leaves the tap alone.
        ASSERT_EQ(Engine::UI::EventSystem::currentSelectedGameObject(), &arrow->gameObject());
    }
    if (c.coveredByAButton) {
        // Anchors at 0 and 1 with no extra size stretch the cover over the whole screen object.
        // The image gives the pointer something to hit and the button takes the press; the extra
        // frame lets the UI settle before the tap.
        auto* cover = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(
            "Cover", &SelectScreen()->gameObject());
        auto* rect = cover->transformAs<Engine::UI::RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        cover->AddComponent<Engine::UI::Image>();
        cover->AddComponent<Engine::UI::Button>();
        host.Step();
    }
    Tap(FEMALE_PICK);
    EXPECT_EQ(Pick(FEMALE_PICK).isSelected(), c.picked);
    EXPECT_EQ(ContinueShown(), c.picked);
}

// An arrow pressed earlier makes no difference. Only a button lying under the finger at the time
// of the tap keeps the officer from being picked, with or without an arrow before it.
INSTANTIATE_TEST_SUITE_P(Presses, TapAfterTest,
                         ::testing::Values(TapAfterCase{.name = "Nothing",
                                                        .pressedFirst = nullptr,
                                                        .coveredByAButton = false,
                                                        .picked = true},
                                           TapAfterCase{.name = "TheNextSkinArrow",
                                                        .pressedFirst = "Button_NextSkin",
                                                        .coveredByAButton = false,
                                                        .picked = true},
                                           TapAfterCase{.name = "ThePreviousSkinArrow",
                                                        .pressedFirst = "Button_PrevSkin",
                                                        .coveredByAButton = false,
                                                        .picked = true},
                                           TapAfterCase{.name = "AButtonOverTheOfficer",
                                                        .pressedFirst = nullptr,
                                                        .coveredByAButton = true,
                                                        .picked = false},
                                           TapAfterCase{.name = "AnArrowThenAButtonOverTheOfficer",
                                                        .pressedFirst = "Button_NextSkin",
                                                        .coveredByAButton = true,
                                                        .picked = false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The skin tone.

struct SkinCase {
    const char* name;
    int saved;
    bool next;  // else previous
    int expected;
    const char* material;  // what the parts wear after the press
    // Then the pick officers' parts are switched off and on again.
    bool reenabled = false;
};
void PrintTo(const SkinCase& c, std::ostream* os) {
    *os << c.name;
}

class SkinToneTest : public OfficerFixture, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinToneTest, EachPressSavesTheToneAndReskinsEveryPart) {
    const SkinCase& c = GetParam();
    Zembra::SetInt(BucketGameplay::SKIN_TONE, c.saved);
    Boot();
    CharacterSelectScreen* screen = SelectScreen();
    ASSERT_NE(screen, nullptr);
    if (c.next) {
        screen->Button_NextSkin();
    } else {
        screen->Button_PrevSkin();
    }
    // The default of -1 is no expected tone, so a missing value cannot pass for a saved 0.
    EXPECT_EQ(Zembra::GetInt(BucketGameplay::SKIN_TONE, -1), c.expected);
    EXPECT_EQ(skinToneEvents, 1);
    const char* const picks[] = {"GenderSelect/OfficerMale/Body/Skin",
                                 "GenderSelect/OfficerFemale/Body/Skin"};
    // The home officer is checked along with both pick officers, so a single press has to reach
    // skins in different parts of the stage.
    for (const char* part : {picks[0], picks[1], "HomeScreenOfficer/Male/Skin"})
        EXPECT_EQ(SkinOf(part), c.material) << part;
    if (!c.reenabled) return;
    // Off, the saved tone changes without the event; on again, the stage's parts
    // stay shown and wear it.
    for (const char* part : picks)
        Part(part)->SetActive(false);
    // Tone 2 differs from the 1 the press saved, so the dark material can only come from reading
    // the save again on enabling.
    Zembra::SetInt(BucketGameplay::SKIN_TONE, 2);
    for (const char* part : picks) {
        Part(part)->SetActive(true);
        EXPECT_TRUE(Part(part)->activeSelf()) << part << " hid itself when enabled";
        EXPECT_EQ(SkinOf(part), "OfficerSkinDark") << part;
    }
}

// Tones run 0 light, 1 medium, 2 dark, and each arrow wraps round the three: next from 2 is (2 +
// 1) % 3 = 0, previous from 0 is (0 - 1 + 3) % 3 = 2.
INSTANTIATE_TEST_SUITE_P(
    Arrows, SkinToneTest,
    ::testing::Values(SkinCase{"NextWrapsTwoToZero", 2, true, 0, "OfficerSkinLight"},
                      SkinCase{"PreviousWrapsZeroToTwo", 0, false, 2, "OfficerSkinDark"},
                      SkinCase{"NextFromZero", 0, true, 1, "OfficerSkinMedium"},
                      SkinCase{"PreviousFromTwo", 2, false, 1, "OfficerSkinMedium"},
                      SkinCase{"PickPartsSwitchedOnAgainStayAndWearTheSavedTone", 0, true, 1,
                               "OfficerSkinMedium", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FallbackCase {
    const char* name;
    int saved;
    const char* material;
};
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class SkinFallbackTest : public OfficerFixture,
                         public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(SkinFallbackTest, AToneOutsideTheListWearsTheDefaultSkin) {
    const FallbackCase& c = GetParam();
    Zembra::SetInt(BucketGameplay::SKIN_TONE, c.saved);
    Boot();
    EXPECT_EQ(SkinOf("GenderSelect/OfficerMale/Body/Skin"), c.material);
    EXPECT_EQ(SkinOf("HomeScreenOfficer/Male/Skin"), c.material);
}

// The default is the light skin, the one tone 0 wears. An outside value is not wrapped round the
// list: -4 would then come to 2 and wear dark, but it gets light like 3 and 99. The 2 in the first
// row is the last tone still inside.
INSTANTIATE_TEST_SUITE_P(Saves, SkinFallbackTest,
                         ::testing::Values(FallbackCase{"Dark", 2, "OfficerSkinDark"},
                                           FallbackCase{"JustPastTheList", 3, "OfficerSkinLight"},
                                           FallbackCase{"FarPastTheList", 99, "OfficerSkinLight"},
                                           FallbackCase{"Negative", -4, "OfficerSkinLight"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Confirming.

TEST_F(OfficerFixture, ContinueSavesTheChoiceThenHandsOverToTheStartScreen) {
    Boot();
    SelectScreen()->Button_Continue();  // nobody selected: nothing happens
    EXPECT_THAT(confirmed, ::testing::IsEmpty());
    EXPECT_EQ(Zembra::GetString(BucketGameplay::GENDER, ""), "");

    Tap(MALE_PICK);
    SelectScreen()->Button_Continue();
    // The choice is already saved and announced when the handler returns; only the screen change
    // waits.
    EXPECT_EQ(Zembra::GetString(BucketGameplay::GENDER, ""), "MALE");
    EXPECT_THAT(confirmed, ::testing::ElementsAre("MALE on"));
    EXPECT_FALSE(ContinueShown());
    // Both officers are over, not just the chosen one, so the one left out cannot be picked any
    // more either.
    EXPECT_TRUE(Pick(MALE_PICK).isOver());
    EXPECT_TRUE(Pick(FEMALE_PICK).isOver());
    // Frames counted from Continue: 15 here and 17 for the tap make 32, about half a second, so
    // the select screen is still up. The next 36 bring it to 68, past the one second of the
    // hand-over, and the last 126 to 194, past the two further seconds after which the officers
    // leave.
    Seconds(0.25f);
    EXPECT_EQ(PickAnimation(MALE_PICK), "HumanoidCharacter_CelebrationOk_Select");

    // Picking is over: a tap on the other officer does nothing.
    Tap(FEMALE_PICK);
    EXPECT_FALSE(Pick(FEMALE_PICK).isSelected());

    EXPECT_NE(SelectScreen(), nullptr) << "the hand-over waits a second";
    Seconds(0.6f);
    EXPECT_THAT(TopScreen(), ::testing::HasSubstr("StartScreen"));
    EXPECT_TRUE(Part("PlayerCam")->GetComponent<Engine::VirtualCamera>()->isLive());
    EXPECT_TRUE(Part(MALE_PICK)->activeSelf()) << "the officers leave two seconds later";
    Seconds(2.1f);
    EXPECT_FALSE(Part(MALE_PICK)->activeSelf());
    EXPECT_FALSE(Part(FEMALE_PICK)->activeSelf());
    // Still a single entry: changing screens and removing the officers raise no further
    // confirmation.
    EXPECT_THAT(confirmed, ::testing::ElementsAre("MALE on"));
}

// The stage over a level.

TEST_F(OfficerFixture, TheStageLeavesWhileALevelIsPlayedAndComesBackForTheNext) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    Boot();
    ASSERT_TRUE(Stage().activeSelf());
    // No frame is stepped between raising and checking, so the stage has to switch within the
    // event call itself.
    GameplayEvents::SendGameStartedEvent();
    EXPECT_FALSE(Stage().activeSelf());
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_TRUE(Stage().activeSelf());
    EXPECT_TRUE(Part("PlayerCam")->GetComponent<Engine::VirtualCamera>()->isLive());
}

TEST_F(OfficerFixture, AManagerThatIsGoneHearsNothingMore) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    Boot();
    // Only the manager component is destroyed; its object and the stage under it live on, so the
    // stage can still be read afterwards.
    Engine::GameObject::DestroyImmediate(CharacterSelectManager::Instance());
    // The hub still holds its subscriptions; a raise must not reach the freed manager.
    GameplayEvents::SendGameStartedEvent();
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_TRUE(Stage().activeSelf());
}

// Cosmetic parts.

struct PartsCase {
    const char* name;
    const char* clientID;
    bool cap, whiteCap, vest;
};
void PrintTo(const PartsCase& c, std::ostream* os) {
    *os << c.name;
}

class CosmeticPartsTest : public OfficerFixture, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(CosmeticPartsTest, TheEquippedIdSwitchesItsPartsAndTheOtherBodyIsOff) {
    const PartsCase& c = GetParam();
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    Boot();
    // The true includes parts that are switched off; without it a hidden vest or white cap could
    // not be switched on.
    for (CosmeticItem* item :
         Part("HomeScreenOfficer/Male")->GetComponentsInChildren<CosmeticItem>(true))
        item->CheckEnable(c.clientID);
    // Skin and uniform do not depend on the equipped id, and the female parts stay off because of
    // the saved gender.
    EXPECT_TRUE(Part("HomeScreenOfficer/Male/Skin")->activeSelf());
    EXPECT_TRUE(Part("HomeScreenOfficer/Male/Uniform")->activeSelf());
    EXPECT_EQ(Part("HomeScreenOfficer/Male/Cap")->activeSelf(), c.cap);
    EXPECT_EQ(Part("HomeScreenOfficer/Male/CapWhite")->activeSelf(), c.whiteCap);
    EXPECT_EQ(Part("HomeScreenOfficer/Male/Vest")->activeSelf(), c.vest);
    for (const char* part : {"Skin", "Uniform", "Cap", "CapWhite", "Vest"})
        EXPECT_FALSE(Part(std::string("HomeScreenOfficer/Female/") + part)->activeSelf()) << part;
}

// Cap and CapWhite exclude each other in each row, and the vest is chosen separately: officer_2
// adds it to the ordinary cap, officer_3 changes only the cap, officer_4 does both. An empty id
// gives the ordinary cap without a vest.
INSTANTIATE_TEST_SUITE_P(Equipped, CosmeticPartsTest,
                         ::testing::Values(PartsCase{.name = "NothingEquipped",
                                                     .clientID = "",
                                                     .cap = true,
                                                     .whiteCap = false,
                                                     .vest = false},
                                           PartsCase{.name = "Officer2",
                                                     .clientID = "officer_2",
                                                     .cap = true,
                                                     .whiteCap = false,
                                                     .vest = true},
                                           PartsCase{.name = "Officer3",
                                                     .clientID = "officer_3",
                                                     .cap = false,
                                                     .whiteCap = true,
                                                     .vest = false},
                                           PartsCase{.name = "Officer4",
                                                     .clientID = "officer_4",
                                                     .cap = false,
                                                     .whiteCap = true,
                                                     .vest = true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfficerFixture, TheHomeOfficerLooksAgainWhenACosmeticIsEquipped) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    Boot();
    Zembra::SetString(BucketGameplay::GENDER, "FEMALE");
    EXPECT_TRUE(Part("HomeScreenOfficer/Male/Skin")->activeSelf()) << "nothing told it yet";
    // The event is only the signal to look again: the body comes from the saved gender, not from
    // the id sent with it.
    ZBGameplay::UnlockManager::SendCosmeticEquipped("officer_2");
    EXPECT_TRUE(Part("HomeScreenOfficer/Female/Skin")->activeSelf());
    EXPECT_FALSE(Part("HomeScreenOfficer/Male/Skin")->activeSelf());
}

// The police scenes' cop (its template, as levels 2 and 3 place it) wears the saved officer.

struct CopCase {
    const char* name;
    const char* gender;
    int skinTone;
    bool female;
    const char* femaleSkin;  // what the female body's skin wears, when it shows
};
void PrintTo(const CopCase& c, std::ostream* os) {
    *os << c.name;
}

class PoliceCopTest : public OfficerFixture, public ::testing::WithParamInterface<CopCase> {};

TEST_P(PoliceCopTest, WearsTheSavedOfficersBodyAndSkinTone) {
    const CopCase& c = GetParam();
    Zembra::SetString(BucketGameplay::GENDER, c.gender);
    Zembra::SetInt(BucketGameplay::SKIN_TONE, c.skinTone);
    // The cop is instantiated by itself, without the stage or Boot, so it has to read the saved
    // values on its own; the one frame afterwards gives its parts time to do so.
    Engine::GameObject* cop = Engine::Templates::Instantiate("Prefabs/Police/Cop");
    ASSERT_NE(cop, nullptr);
    host.Step();
    // A missing part counts as hidden, and so does one whose parent is switched off, which a check
    // of activeSelf would not notice.
    auto shown = [cop](const char* path) {
        Engine::Transform* part = cop->transform().Find(path);
        return part && part->gameObject().activeInHierarchy();
    };
    EXPECT_EQ(shown("Body"), !c.female);
    EXPECT_EQ(shown("Body/ArmRight"), !c.female);
    for (const char* part : {"BodyFemale/Skin", "BodyFemale/Uniform", "BodyFemale/Hair",
                             "BodyFemale/ArmLeft", "BodyFemale/ArmRight"})
        EXPECT_EQ(shown(part), c.female) << part;
    if (c.female) {
        auto* skin = cop->transform()
                         .Find("BodyFemale/Skin")
                         ->gameObject()
                         .GetComponent<Engine::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->sharedMaterial(), nullptr);
        EXPECT_EQ(skin->sharedMaterial()->name(), c.femaleSkin);
    }
}

// An empty gender gives the male body, the same default IsMale has, and the male rows compare no
// material. The two female rows differ only in the tone, 0 for light and 2 for dark.
INSTANTIATE_TEST_SUITE_P(Saves, PoliceCopTest,
                         ::testing::Values(CopCase{"Male", "MALE", 0, false, ""},
                                           CopCase{"NoneSavedIsMale", "", 1, false, ""},
                                           CopCase{"Female", "FEMALE", 0, true, "OfficerSkinLight"},
                                           CopCase{"FemaleDarkSkin", "FEMALE", 2, true,
                                                   "OfficerSkinDark"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfficerFixture, ForcedOffPartsStayOffWhenShownAgain) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    Boot();
    auto* cap = Part("HomeScreenOfficer/Male/Cap")->GetComponent<CosmeticItem>();
    // Forcing off hides the object without clearing the flag, so the two may disagree:
    // cosmeticEnabled is still true while activeSelf is false. Code that asks what is visible has
    // to look at the object.
    cap->ForceCosmeticsOff();
    EXPECT_FALSE(cap->gameObject().activeSelf());
    EXPECT_TRUE(cap->cosmeticEnabled()) << "the flag is left as it was";
}

// Icons.

struct IconCase {
    const char* name;
    const char* gender;
    std::vector<bool> vip;              // one per item
    std::vector<const char*> expected;  // each item's icon afterwards
};
void PrintTo(const IconCase& c, std::ostream* os) {
    *os << c.name;
}

class IconTest : public OfficerFixture, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconTest, ItemsTakeTheBodysPicturesInOrder) {
    const IconCase& c = GetParam();
    Zembra::SetString(BucketGameplay::GENDER, c.gender);
    // Each item starts with the lock as icon and picture, so lock in a result means that the
    // assigner left the item alone. The separator is added only from the second item on, to keep
    // the JSON list valid.
    std::string items;
    for (bool vip : c.vip)
        items +=
            std::string(items.empty() ? "" : ", ") +
            R"({"clientID": "x", "icon": "Sprites/UI#lock", "displayImage": "Sprites/UI#lock", "vip": )" +
            (vip ? "true}" : "false}");
    const std::string fields =
        R"({"m_maleImages": ["Sprites/UI#badge", "Sprites/UI#car", "Sprites/UI#coin", "Sprites/UI#gem"],
            "m_femaleImages": ["Sprites/UI#star", "Sprites/UI#siren"],
            "m_maleVIP": "Sprites/UI#key", "m_femaleVIP": "Sprites/UI#video",
            "m_cosmetic": [)" +
        items + "]}";
    auto& assigner = GameplayTest::Build<CosmeticImageAssigner>("Icons", fields);
    host.Step();
    ASSERT_EQ(assigner.cosmetics().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const auto want = Engine::UI::SpriteSheet::Find(std::string("Sprites/UI#") + c.expected[i]);
        EXPECT_EQ(assigner.cosmetics()[i]->icon, want) << "item " << i + 1 << " icon";
        EXPECT_EQ(assigner.cosmetics()[i]->displayImage, want) << "item " << i + 1 << " picture";
    }
}

// An ordinary item takes the next picture, and a VIP item the VIP one without using any up: the
// male row gives badge and car, key for the third item, then coin and gem. With the four gone, the
// last two keep their lock. In the female row both pictures are used before the VIP item, which
// therefore keeps its lock and does not get video. An empty gender takes the male set, key then
// badge.
INSTANTIATE_TEST_SUITE_P(
    Bodies, IconTest,
    ::testing::Values(IconCase{"SevenItemsThirdVipMale",
                               "MALE",
                               {false, false, true, false, false, false, false},
                               {"badge", "car", "key", "coin", "gem", "lock", "lock"}},
                      // Past the pictures a VIP item keeps its own too.
                      IconCase{"FemaleRunsOutBeforeAVip",
                               "FEMALE",
                               {false, false, true},
                               {"star", "siren", "lock"}},
                      IconCase{"NoChoiceCountsAsMale", "", {true, false}, {"key", "badge"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Items named by their file are the catalogue's own: the pictures the assigner
// gives land on the items the cosmetic manager hands out (the progress pop-up
// shows them). An inline entry is an item of its own; a file of another type
// is no item and uses up no picture.
TEST_F(OfficerFixture, IconsLandOnTheCataloguesSharedItems) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    // Both components name the same two files, while the inline entry is written out once in each.
    auto& manager = GameplayTest::Build<ZBGameplay::CosmeticManager>("Cosmetics", R"({
        "m_defaultCosmetic": "Cosmetics/officer_1",
        "m_cosmetics": ["Cosmetics/officer_1", "Cosmetics/officer_2", {"clientID": "inline"}]})");
    auto& assigner = GameplayTest::Build<CosmeticImageAssigner>("Icons", R"({
        "m_maleImages": ["Sprites/UI#badge", "Sprites/UI#star", "Sprites/UI#coin"],
        "m_cosmetic": ["Cosmetics/officer_1", "Cosmetics/officer_2", {"clientID": "inline"}]})");
    host.Step();
    const auto sprite = [](const char* name) {
        return Engine::UI::SpriteSheet::Find(std::string("Sprites/UI#") + name);
    };
    ASSERT_EQ(assigner.cosmetics().size(), 3u);
    // Compared by pointer: equal contents would not be enough for a picture given by the assigner
    // to show up in the manager.
    EXPECT_EQ(manager.defaultCosmetic().get(), assigner.cosmetics()[0].get());
    EXPECT_EQ(manager.GetCosmeticFromClientID("officer_2").get(), assigner.cosmetics()[1].get());
    EXPECT_EQ(manager.defaultCosmetic()->displayImage, sprite("badge"));
    EXPECT_EQ(manager.GetCosmeticFromClientID("officer_2")->displayImage, sprite("star"));
    // The assigner's inline item does take the third picture, so its twin in the manager lacking
    // it shows that the two are separate objects with the same id.
    EXPECT_EQ(assigner.cosmetics()[2]->displayImage, sprite("coin"));
    EXPECT_NE(manager.GetCosmeticFromClientID("inline")->displayImage, sprite("coin"));
    // The file's type decides the kind: the game's items carry their icon.
    ASSERT_NE(dynamic_cast<ProjectCosmeticData*>(manager.defaultCosmetic().get()), nullptr);
}

}  // namespace
