/*
 * Follows pop-ups from ShowPopup to their removal, with their callbacks, events, counts and
 * analytics records, then tests the settings pop-up and its link escaping. The fixture writes
 * callbacks and events into one journal, so comparing it checks their order as well as their
 * presence. Closing normally waits for an outro, so tests run frames until the journal or a
 * reference shows the end. A pop-up may be destroyed during those frames, which is why an
 * Engine::Ref is taken before closing and the raw pointer is left alone afterwards.
 */
#include "UITestSupport.h"

#include "PackagedPaths.h"
#include "core/UI/PopUpForceConnection.h"
#include "core/UI/PopUpInfo.h"
#include "core/UI/PopUpSettings.h"
#include "core/UI/UIAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <ostream>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCore::UI::PopUpBase;
using ZBCore::UI::PopUpForceConnection;
using ZBCore::UI::PopUpInfo;

namespace {

class PopUpTest : public CoreUITest::UIFixture {};

// ---- the open and close sequence

TEST_F(PopUpTest, OpeningAndClosingGoInOrder) {
    // Both events are in the journal before any frame has run, so they are sent from inside
    // ShowPopup. The number after a UIEvents entry is the count of open pop-ups once the change is
    // made.
    PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/TestInfo", Callback("info"));
    ASSERT_NE(popup, nullptr);
    EXPECT_THAT(journal, ElementsAre("CoreEvents.PopupShown TestInfo", "UIEvents.PopUpShown 1"));
    EXPECT_EQ(popup->gameObject().parent(), m_canvas);
    EXPECT_EQ(popup->transform().GetSiblingIndex(), m_canvas->transform().childCount() - 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    EXPECT_TRUE(PopUpBase::IsTherePopupActive());

    // The template's animator opens with its default state by itself.
    auto* animator = popup->uiAnimator();
    ASSERT_NE(animator, nullptr);
    host.Step();
    EXPECT_EQ(animator->GetCurrentAnim(), "Intro");
    RunUntil([animator] { return animator->GetCurrentAnim() == "Idle"; });
    EXPECT_EQ(animator->GetCurrentAnim(), "Idle");

    journal.clear();
    const double closedAt = Engine::Time::timeAsDouble();
    // Turns false when the object is destroyed, which the raw pointer cannot show.
    const Engine::Ref<PopUpInfo> ref(popup);
    popup->Close();
    EXPECT_THAT(journal, IsEmpty()) << "the outro plays first";
    double calledAt = -1;
    // Notes the time of the first frame that finds something in the journal, with -1 meaning not
    // yet, and goes on until the object is gone. The time of the callback and the removal can thus
    // be checked separately.
    RunUntil([&] {
        if (calledAt < 0 && !journal.empty()) calledAt = Engine::Time::timeAsDouble();
        return !ref;
    });
    EXPECT_FALSE(ref);
    EXPECT_THAT(journal, ElementsAre("closed callback info", "CoreEvents.PopupClosed TestInfo",
                                     "UIEvents.PopUpClosed 0"));
    // Not before the 0.3 s outro has run.
    EXPECT_GE(calledAt - closedAt, 0.3 - 1e-6);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    host.RunFrames(30);
    EXPECT_EQ(journal.size(), 3u) << "the callback and events come once";
}

// The counts in the journal run 1, 2, 1, 0. The first "PopupClosed" has no callback before it
// because that pop-up was destroyed; the second follows "closed callback first", because the back
// key closed it properly.
TEST_F(PopUpTest, TwoPopUpsAreCountedAndTheBackKeyClosesOnlyALoneOne) {
    auto* first = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/NoAnimator", Callback("first"));
    auto* second = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/NoAnimator", Callback("second"));
    ASSERT_TRUE(first && second);
    ZBCore::Events::CoreEvents::SendSystemBackPressedEvent();
    host.Step();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 2) << "with two open the back key closes neither";

    // Destroyed without Close: counted down, announced, no callback.
    Engine::GameObject::Destroy(&second->gameObject());
    host.Step();
    // Only the first pop-up is left now, so the same key that did nothing before closes it.
    ZBCore::Events::CoreEvents::SendSystemBackPressedEvent();
    host.Step();
    EXPECT_THAT(journal, ElementsAre("CoreEvents.PopupShown NoAnimator", "UIEvents.PopUpShown 1",
                                     "CoreEvents.PopupShown NoAnimator", "UIEvents.PopUpShown 2",
                                     "CoreEvents.PopupClosed NoAnimator", "UIEvents.PopUpClosed 1",
                                     "closed callback first", "CoreEvents.PopupClosed NoAnimator",
                                     "UIEvents.PopUpClosed 0"));
}

TEST_F(PopUpTest, TheOfflinePopUpIgnoresTheBackKeyAndGoesOnceOnline) {
    auto* popup = PopUpBase::ShowPopup<PopUpForceConnection>("Prefabs/Popups/ForceConnection",
                                                             Callback("off"));
    ASSERT_NE(popup, nullptr);
    ZBCore::Events::CoreEvents::SendSystemBackPressedEvent();
    host.RunFrames(30);  // half a second: not looked yet
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    // With the 30 frames before, this makes 62, or about 1.03 s. The pop-up has looked at the
    // connection by then, found it up and closed itself; the back key sent earlier played no part.
    host.RunFrames(32);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed callback off"), 1);
}

// ---- a pop-up whose outro cannot play still closes

struct OutroCase {
    const char* name;
    const char* path;
    // Empty when the pop-up is closed as it stands.
    std::function<void(PopUpBase&)> before;  // just before Close
    // Seconds after Close when it has closed; 0: at once, inside Close.
    double closesAfter;
};

void PrintTo(const OutroCase& c, std::ostream* os) {
    *os << c.name;
}

class PopUpOutroTest : public PopUpTest, public ::testing::WithParamInterface<OutroCase> {};

// Every case must give one callback, remove the object and bring the count back to 0, even though
// Close is called twice. What differs is the time it takes.
TEST_P(PopUpOutroTest, ItClosesOnceWhateverItsOutro) {
    const OutroCase& c = GetParam();
    PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>(c.path, Callback("p"));
    ASSERT_NE(popup, nullptr);
    host.RunFrames(20);
    if (c.before) c.before(*popup);
    // Taken before Close, because a pop-up without an outro closes inside that call.
    const Engine::Ref<PopUpInfo> ref(popup);
    popup->Close();
    popup->Close();  // twice: still one callback
    const auto calls = [this] {
        return std::count(journal.begin(), journal.end(), "closed callback p");
    };
    // No frame has run since Close, so a count of 1 proves the callback came from within it.
    if (c.closesAfter == 0.0) {
        EXPECT_EQ(calls(), 1);
    } else {
        const double start = Engine::Time::realtimeSinceStartupAsDouble();
        RunUntil([&] { return calls() > 0; });
        const double took = Engine::Time::realtimeSinceStartupAsDouble() - start;
        // The callback may come at most 0.1 s, six frames, after the outro's length: for 0.3 the
        // window is 0.3 to 0.4 s. The lower bound allows for rounding.
        EXPECT_GE(took, c.closesAfter - 1e-6);
        EXPECT_LT(took, c.closesAfter + 0.1);
    }
    // A further second, in which a second callback from the repeated Close would show up.
    host.RunFrames(60);
    EXPECT_EQ(calls(), 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

// With no outro to play, closing is immediate. In the last two cases the outro exists but its
// animator is off or its object inactive, and closing still takes 0.3 s, so the wait cannot depend
// on the animator reporting its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopUpOutroTest,
    ::testing::Values(
        OutroCase{"it_plays", "Prefabs/Popups/TestInfo", {}, 0.3},
        OutroCase{"no_animator", "Prefabs/Popups/NoAnimator", {}, 0.0},
        OutroCase{"listed_but_not_in_the_animator", "Prefabs/Popups/OutroNotInAnimator", {}, 0.0},
        OutroCase{"its_animator_switched_off", "Prefabs/Popups/TestInfo",
                  [](PopUpBase& p) { p.uiAnimator()->StopAnimator(); }, 0.3},
        OutroCase{"the_pop_up_inactive", "Prefabs/Popups/TestInfo",
                  [](PopUpBase& p) { p.gameObject().SetActive(false); }, 0.3}));

// ---- showing fails cleanly

TEST_F(PopUpTest, WhatCannotBeShownIsNeitherCountedNorAnnounced) {
    // Three ways to fail in turn: no template, a template without a pop-up on it, and no canvas to
    // put it on. Each returns null and leaves both count and journal untouched.
    Platform::LogCapture log;
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("no pop-up template at 'Prefabs/Popups/Missing'"));
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/NotAPopUp"), nullptr);
    // The copy made from the second template is removed only once a frame has run.
    host.Step();
    EXPECT_EQ(m_canvas->transform().childCount(), 0) << "the copy without a pop-up goes again";
    // "NoAnimator" opens in other tests, so the missing canvas is the only reason for null here.
    m_delegate->canvas.Reset();
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/NoAnimator"), nullptr);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_THAT(journal, IsEmpty());
}

// ---- the analytics record

TEST_F(PopUpTest, TheRecordIsNamedByTheClassAndClosedAtOnce) {
    PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/TestInfo");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetSchema(), nullptr);
    popup->CreateSchema();
    // The second call must not open another record; the count of 1 below checks that.
    popup->CreateSchema();  // once
    EXPECT_THAT(journal, ::testing::Contains("open record ZBCore.UI.PopUpInfo 7"));
    auto schema = popup->GetSchema();
    ASSERT_NE(schema, nullptr);
    ASSERT_EQ(PopupRecords().size(), 1u);
    EXPECT_EQ(schema->GetEventName(), "player_popup");
    EXPECT_EQ(schema->PopupType(), "ZBCore.UI.PopUpInfo");
    journal.clear();
    // Its close button: the close type, and the record closed before the outro has run.
    const Engine::Ref<PopUpInfo> ref(popup);
    // Goes through the real button, so the template's wiring is tested too. Only the record's
    // closing is in the journal: the callback and the closing events wait for the outro, and the
    // pop-up still exists.
    Engine::UI::EventSystem::Click(
        Engine::UI::EventSystem::CenterOf(popup->transform().Find("Close")->gameObject()));
    EXPECT_THAT(journal, ElementsAre("closed record ZBCore.UI.PopUpInfo 7"));
    EXPECT_EQ(schema->CloseType(), "Close");
    EXPECT_TRUE(ref);

    // A close type already set stays.
    auto* other = PopUpBase::ShowPopup<PopUpInfo>("Prefabs/Popups/NoAnimator");
    other->CreateSchema();
    other->GetSchema()->SetCloseType("accept");
    // Pressing close would write "Close", but only where no type is set, so "accept" survives.
    other->OnClosedPopUpPressed();
    EXPECT_THAT(m_analytics.CloseTypes(), ElementsAre("Close", "accept"));
}

TEST_F(PopUpTest, TheInformationPopUpTakesItsTextFromTheCore) {
    auto* core = ZBCore::Ziroduzi::Core();
    core->ShowPopUpInfo(Callback("info"), "No ad to show");
    // An empty text leaves the template's own text in place, and an empty callback is accepted.
    core->ShowPopUpInfo({}, "");
    host.Step();
    auto popups = Engine::GameObject::FindObjectsOfType<PopUpInfo>();
    ASSERT_EQ(popups.size(), 2u);
    auto bodyOf = [](PopUpInfo* p) {
        return p->transform().Find("Body")->gameObject().GetComponent<Engine::UI::Text>()->text();
    };
    EXPECT_EQ(bodyOf(popups[0]), "No ad to show");
    EXPECT_EQ(bodyOf(popups[1]), "Template text");
    popups[0]->Close();
    // The second pop-up stays open, so the closing event carries 1, not 0.
    RunUntil([this] { return !journal.empty() && journal.back() == "UIEvents.PopUpClosed 1"; });
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed callback info"), 1);

    // Without a delegate nothing is shown, and nothing is called back.
    m_coreUI.SetDelegate({});
    journal.clear();
    core->ShowPopUpInfo(Callback("never"));
    host.RunFrames(30);
    EXPECT_THAT(journal, IsEmpty());
}

// ---- the settings pop-up (its packaged template)

class SettingsPopUpTest : public CoreUITest::UIFixture {
protected:
    // Names StartupFixture directly, so a SetUp of UIFixture's own would be passed over. The
    // resources are switched second because StartupFixture resets the statics and points the root
    // at the test fixtures, which would undo an earlier switch.
    void SetUp() override {
        CoreTest::StartupFixture::SetUp();
        UseResources(POLICE_DEFAULT_RESOURCES_DIR);
    }
};

TEST_F(SettingsPopUpTest, TheSoundToggleFlipsTheSavedSwitch) {
    m_audio.Initialise({});  // no mixer: the switches stay as set here
    auto* popup = PopUpBase::ShowPopup<ZBUserInterface::PopUpSettings>(
        ZBUserInterface::PopUpSettings::PREFAB_PATH, Callback("settings"));
    ASSERT_NE(popup, nullptr);
    host.RunFrames(2);  // the first frame asks for "On", the animator enters it
    EXPECT_THAT(journal, ::testing::Contains("event settings_pressed"));
    auto* toggle = &popup->transform().Find("Panel/Rows/SoundRow/SoundToggle")->gameObject();
    auto* toggleAnimator = toggle->GetComponent<ZBCore::UI::UIAnimator>();
    EXPECT_EQ(toggleAnimator->GetCurrentAnim(), "On");
    // No haptics service: its row is hidden.
    EXPECT_FALSE(popup->transform().Find("Panel/Rows/HapticRow")->gameObject().activeSelf());
    // Waits for the opening to finish before anything is clicked.
    RunUntil([popup] { return popup->uiAnimator()->GetCurrentAnim() == "Idle"; });

    Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(*toggle));
    EXPECT_FALSE(m_audio.SFXEnabled());
    // The default passed is the opposite of what is expected, here true and further down false, so
    // a switch that was never saved fails the check.
    EXPECT_FALSE(ZBCore::Ziroduzi::Core()->GetBool("SFX_ENABLED", true));
    EXPECT_THAT(journal, ::testing::Contains("event sound_toggled status=off"));
    host.RunFrames(2);
    EXPECT_EQ(toggleAnimator->GetCurrentAnim(), "SlideOff");
    Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(*toggle));
    EXPECT_TRUE(ZBCore::Ziroduzi::Core()->GetBool("SFX_ENABLED", false));

    journal.clear();
    Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(
        popup->transform().Find("Panel/CloseButton")->gameObject()));
    host.RunFrames(2);
    EXPECT_EQ(popup->uiAnimator()->GetCurrentAnim(), "Outro");
    const Engine::Ref<PopUpBase> ref(popup);
    RunUntil([&ref] { return !ref; });
    EXPECT_THAT(journal,
                ElementsAre("closed callback settings", "CoreEvents.PopupClosed PopUpSettings",
                            "UIEvents.PopUpClosed 0"));
}

struct EscapeCase {
    const char* text;
    const char* escaped;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.text;
}

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Spaces must not become "+", the form encoding, which a mail link would show as a plus sign.
TEST_P(EscapeTest, SpacesGoAsPercentTwenty) {
    EXPECT_EQ(ZBUserInterface::PopUpSettings::MyEscapeURL(GetParam().text), GetParam().escaped);
}

// A literal plus becomes %2B, hex digits are upper case, and text is escaped byte by byte: the two
// UTF-8 bytes of the accented letter give %C3%A9. Hyphen, underscore, dot and asterisk pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest,
                         ::testing::Values(EscapeCase{"Police Game", "Police%20Game"},
                                           EscapeCase{"a+b c", "a%2Bb%20c"},
                                           EscapeCase{"id: 12/34?&", "id%3A%2012%2F34%3F%26"},
                                           EscapeCase{"caf\xC3\xA9", "caf%C3%A9"},
                                           EscapeCase{"a-b_c.d*", "a-b_c.d*"}));

// The same text fills all three places, which shows the difference: the address goes in as it is,
// spaces included, while subject and body have each space turned into %20.
TEST_F(PopUpTest, TheFeedbackLinkEscapesItsSubjectAndBody) {
    // Without localisation every text is the missing-key text.
    EXPECT_EQ(ZBUserInterface::PopUpSettings::BuildEmailLink(),
              "mailto:-KEY NOT FOUND-?subject=-KEY%20NOT%20FOUND-&body=-KEY%20NOT%20FOUND-");
}

}  // namespace
