/*
 * Checks the small parts a canvas is built from: state playback through UIAnimator, the fit to the
 * safe area, the optional background, the spinner's request count, the shared time stop and a
 * click target that draws nothing. The animator tests get their object from MakeAnimated, and
 * tables of cases feed the parameterised ones. The host moves a 60th of a second per frame, so
 * frame counts stand for times. Most checks therefore set a part up, run some frames and only then
 * read what it did.
 */
#include "UITestSupport.h"

#include "core/UI/LoadingSpinnerWidget.h"
#include "core/UI/NonDrawingGraphic.h"
#include "core/UI/PauseTimeScale.h"
#include "core/UI/UIAnimator.h"
#include "core/UI/ZembraCanvas.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

#include <gmock/gmock.h>

#include <ostream>

using ZBCore::UI::UIAnimator;

namespace {

class CanvasPartsTest : public CoreUITest::UIFixture {
protected:
    // An object with an animator on the test controller and a UIAnimator
    // listing `states`.
    UIAnimator* MakeAnimated(const std::vector<std::string>& states) {
        // The animator has its controller before the UIAnimator joins it. The listed names need
        // not exist in that controller, which is how a case can list a state that cannot play.
        auto* g = Engine::GameObject::Create("Animated");
        g->AddComponent<Engine::Animator>()->SetControllerPath("Animators/TestPopUp");
        auto* ui = g->AddComponent<UIAnimator>();
        for (const auto& s : states)
            ui->AddState(s);
        return ui;
    }
};

// ---- UIAnimator

struct RefusedCase {
    const char* name;
    // Runs on the finished object just before the play is asked for; an empty function is skipped.
    std::function<void(UIAnimator&)> before;
    const char* state;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class UIAnimatorRefusalTest : public CanvasPartsTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

// A refusal has to show twice: PlayAnimation returns false, and the callback stays unused through
// 60 frames, a full second, so one that was stored and run late would be caught too.
TEST_P(UIAnimatorRefusalTest, NothingIsPlayedAndTheCallbackNeverRuns) {
    UIAnimator* ui = MakeAnimated({"Intro", "Idle", "Zero", "Outro", "Ghost"});
    if (GetParam().before) GetParam().before(*ui);
    bool called = false;
    EXPECT_FALSE(ui->PlayAnimation(GetParam().state, [&called] { called = true; }));
    host.RunFrames(60);
    EXPECT_FALSE(called);
}

// Each case breaks one condition. "Move" is a state the controller does have, but the list above
// leaves it out; "Ghost" is listed, but the controller lacks it. The last two ask for "Zero",
// which plays normally in other tests, so their refusal comes from the change made beforehand.
INSTANTIATE_TEST_SUITE_P(
    Cases, UIAnimatorRefusalTest,
    ::testing::Values(RefusedCase{"not_in_its_list", {}, "Move"},
                      RefusedCase{"not_in_the_animator", {}, "Ghost"},
                      RefusedCase{"inactive_object",
                                  [](UIAnimator& a) { a.gameObject().SetActive(false); }, "Zero"},
                      RefusedCase{"animator_switched_off", [](UIAnimator& a) { a.StopAnimator(); },
                                  "Zero"}));

// The last argument asks for the check. No frame has run yet, but the animator's default state
// "Intro" already counts as playing and is refused; "Idle" is a different state, so the same check
// lets it through.
TEST_F(CanvasPartsTest, AlreadyPlayingIsLeftAloneWhenAskedToCheck) {
    UIAnimator* ui = MakeAnimated({"Intro", "Idle"});
    bool called = false;
    EXPECT_FALSE(ui->PlayAnimation(
        "Intro", [&called] { called = true; }, 0.0f, true));
    EXPECT_TRUE(ui->PlayAnimation("Idle", {}, 0.0f, true));
    host.RunFrames(10);
    // The callback given with the refused call must not be kept and run by the later "Idle" play.
    EXPECT_FALSE(called);
}

TEST_F(CanvasPartsTest, TheDefaultStateIsFollowedThroughItsTransition) {
    UIAnimator* ui = MakeAnimated({"Intro", "Idle"});
    // Empty until the first step: the current state is what the UIAnimator last saw in the
    // animator, not something it works out when asked.
    EXPECT_EQ(ui->GetCurrentAnim(), "");
    host.Step();
    EXPECT_EQ(ui->GetCurrentAnim(), "Intro");
    EXPECT_FALSE(ui->activeAnimHasFinished());
    // Twelve frames make exactly 0.2 s, so the thirteenth takes the time past the end of "Intro".
    host.RunFrames(13);  // past 0.2 s: the animator moved on to Idle by itself
    EXPECT_EQ(ui->GetCurrentAnim(), "Idle");
}

// One callback is held at a time. The step in between gets "Outro" under way, so "Zero" replaces a
// play that is running, and the 60 frames afterwards would expose a leftover "Outro" callback.
TEST_F(CanvasPartsTest, ASecondPlayDropsTheFirstCallback) {
    UIAnimator* ui = MakeAnimated({"Outro", "Zero"});
    std::vector<std::string> called;
    EXPECT_TRUE(ui->PlayAnimation("Outro", [&called] { called.push_back("Outro"); }));
    host.Step();
    EXPECT_TRUE(ui->PlayAnimation("Zero", [&called] { called.push_back("Zero"); }));
    host.RunFrames(60);
    EXPECT_THAT(called, ::testing::ElementsAre("Zero"));
}

TEST_F(CanvasPartsTest, AZeroLengthStateFinishesOnTheFirstCheckAfterItIsEntered) {
    UIAnimator* ui = MakeAnimated({"Zero"});
    int frames = 0;
    bool called = false;
    ASSERT_TRUE(ui->PlayAnimation("Zero", [&called] { called = true; }));
    // The limit of 10 frames turns a callback that never comes into a failed count instead of an
    // endless loop.
    while (!called && frames < 10) {
        host.Step();
        ++frames;
    }
    // Frame 1 enters it, frame 2 sees it entered, frame 3 finds it finished.
    EXPECT_EQ(frames, 3);
}

// Once the animator rests in a zero-length state, the UIAnimator stops reading it; whatever
// wakes it afterwards must still be followed.
struct WakeCase {
    // Also becomes part of the test's name through the generator at the end of the table, so it
    // may hold only letters, digits and underscores and must be unique.
    const char* name;
    // Gets the list of callbacks as well, so that a case can start a play whose callback adds to
    // it.
    std::function<void(UIAnimator&, std::vector<std::string>&)> wake;
    std::string current;                 // the UIAnimator's state afterwards
    std::vector<std::string> callbacks;  // those run afterwards
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class UIAnimatorAtRestTest : public CanvasPartsTest,
                             public ::testing::WithParamInterface<WakeCase> {};

// First brings the animator to rest in "Zero" and proves it with isStill, because a case says
// nothing about waking unless it starts from rest. The "first" entry is then cleared, leaving only
// what runs after the wake to be compared.
TEST_P(UIAnimatorAtRestTest, WhatWakesTheAnimatorIsFollowed) {
    const WakeCase& c = GetParam();
    UIAnimator* ui = MakeAnimated({"Intro", "Idle", "Zero", "Blank"});
    std::vector<std::string> called;
    ASSERT_TRUE(ui->PlayAnimation("Zero", [&called] { called.push_back("first"); }));
    host.RunFrames(10);
    ASSERT_TRUE(ui->GetAnimator()->isStill());
    ASSERT_EQ(called, std::vector<std::string>{"first"});
    called.clear();
    c.wake(*ui, called);
    host.RunFrames(10);
    EXPECT_EQ(ui->GetCurrentAnim(), c.current);
    EXPECT_EQ(called, c.callbacks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UIAnimatorAtRestTest,
    ::testing::Values(WakeCase{"the_same_state_again_through_it",
                               [](UIAnimator& ui, std::vector<std::string>& called) {
                                   // The state's name does not change here, so a UIAnimator that
                                   // only compared names would miss the new play and never run
                                   // "again".
                                   ui.PlayAnimation("Zero",
                                                    [&called] { called.push_back("again"); });
                               },
                               "Zero",
                               {"again"}},
                      WakeCase{"another_state_on_the_animator_itself",
                               [](UIAnimator& ui, std::vector<std::string>&) {
                                   // Goes past the UIAnimator, so there is no callback to run, but
                                   // its current state must still move to "Idle".
                                   ui.GetAnimator()->Play("Idle", 0, 0.0f);
                               },
                               "Idle",
                               {}},
                      WakeCase{"another_resting_state_on_the_animator_itself",
                               [](UIAnimator& ui, std::vector<std::string>&) {
                                   // Woken and at rest again before the next look.
                                   ui.GetAnimator()->Play("Blank", 0, 0.0f);
                                   // No time passes in these updates, and the host does not step.
                                   // The animator is still both before and after, so looking at
                                   // stillness alone would leave the UIAnimator reporting "Zero".
                                   ui.GetAnimator()->Update(0.0f);
                                   ui.GetAnimator()->Update(0.0f);
                                   // A failed ASSERT leaves only this lambda, not the test; it
                                   // also needs the lambda to return void.
                                   ASSERT_TRUE(ui.GetAnimator()->isStill());
                               },
                               "Blank",
                               {}},
                      WakeCase{"a_state_renamed_in_its_list",
                               [](UIAnimator& ui, std::vector<std::string>&) {
                                   // The animator stays at rest: only the list changed.
                                   ui.ChangeAnimaState(2, "Renamed");
                                   // The list was Intro, Idle, Zero, Blank. Entry 2 gives up the
                                   // name first, then entry 0 takes it, so the state the animator
                                   // rests in now belongs to another entry and has to be looked up
                                   // again.
                                   ui.ChangeAnimaState(0, "Zero");
                               },
                               "Zero",
                               {}},
                      WakeCase{"a_new_controller",
                               [](UIAnimator& ui, std::vector<std::string>&) {
                                   // Setting a controller, even the same one, starts again from
                                   // the default state. The 10 frames that follow are about 0.17
                                   // s, less than the 0.2 s of "Intro"; from the thirteenth on it
                                   // would have become "Idle".
                                   ui.GetAnimator()->SetControllerPath("Animators/TestPopUp");
                               },
                               "Intro",
                               {}}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasPartsTest, AStateWithRelativePositionMovesFromWhereTheObjectStood) {
    UIAnimator* ui = MakeAnimated({"Move"});
    // The lookup returns a pointer into the UIAnimator's own list, so the flag changes the entry
    // that is played. Flag and position are both set before the play, which takes the starting
    // point.
    ui->GetAnimStateFromAnimationName("Move")->isPositionRelative = true;
    ui->transform().SetLocalPosition({40, 5, 0});
    ASSERT_TRUE(ui->PlayAnimation("Move"));
    host.RunFrames(30);  // 0.5 s: the clip's x runs 0..100
    // 40 where it stood plus 100 at the end of the clip makes 140; the clip's value alone would be
    // 100.
    EXPECT_NEAR(ui->transform().localPosition().x, 140.0f, 1e-3);
    EXPECT_NEAR(ui->transform().localPosition().y, 5.0f, 1e-3) << "held where it stood, plus it";
}

TEST_F(CanvasPartsTest, StateListLookupsAndRenames) {
    UIAnimator* ui = MakeAnimated({"Intro"});
    // A name already in the list is not added twice: three names go in, two entries come out.
    ui->AddState("Intro");
    ui->AddState("Outro");
    EXPECT_EQ(ui->GetAnimationList().size(), 2u);
    EXPECT_EQ(ui->GetAnimStateFromAnimationNameHash(Engine::Animator::StringToHash("Outro")),
              &ui->GetAnimationList()[1]);
    ui->ChangeAnimaState(1, "Idle");
    // A rename puts the stored hash back to -1, so the old name's hash cannot match any more. The
    // lookup below still finds the entry by its new name, so the hash is worked out again by then;
    // that is why -1 is read first.
    EXPECT_EQ(ui->GetAnimationList()[1].animationNameHash, -1);
    EXPECT_EQ(ui->GetAnimStateFromAnimationNameHash(Engine::Animator::StringToHash("Idle")),
              &ui->GetAnimationList()[1]);
    EXPECT_EQ(ui->GetAnimStateFromAnimationName("Outro"), nullptr);
}

// ---- the core canvas

class TestZembraCanvas final : public ZBCore::UI::ZembraCanvas {
public:
    using ZembraCanvas::m_backgroundImage;
    using ZembraCanvas::m_bgSprite;
    using ZembraCanvas::m_canvas;
    using ZembraCanvas::m_useBottomSafeArea;
    using ZembraCanvas::m_useTopSafeArea;
};

struct SafeAreaCase {
    const char* name;
    // Left, bottom, width and height, with y counted upwards: a notch at the top shortens the
    // height and leaves y at 0.
    Engine::Rect safeArea;
    // An edge that is switched off reaches the screen's own edge instead of the safe area's.
    bool useTop, useBottom;
    Engine::Rect expected;  // the canvas's rectangle on the 1080 x 1920 screen
};

void PrintTo(const SafeAreaCase& c, std::ostream* os) {
    *os << c.name;
}

class SafeAreaTest : public CanvasPartsTest, public ::testing::WithParamInterface<SafeAreaCase> {};

TEST_P(SafeAreaTest, TheCanvasKeepsToTheSafeArea) {
    const SafeAreaCase& c = GetParam();
    Engine::Screen::SetSafeArea(c.safeArea);
    auto* rt = m_canvas->transformAs<Engine::UI::RectTransform>();
    rt->SetAnchorMin({0.5f, 0.5f});  // fitting stretches it again
    // Nothing calls the fit by hand until the end of the test, so the step has to bring it about
    // with the fields set here.
    auto* fit = m_canvas->AddComponent<TestZembraCanvas>();
    fit->m_canvas = m_canvas->GetComponent<Engine::UI::Canvas>();
    fit->m_useTopSafeArea = c.useTop;
    fit->m_useBottomSafeArea = c.useBottom;
    host.Step();
    const Engine::Rect r = rt->worldRect();
    EXPECT_NEAR(r.y, c.expected.y, 1e-3);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3);
    EXPECT_NEAR(r.x, 0.0f, 1e-3);
    EXPECT_NEAR(r.width, 1080.0f, 1e-3) << "the sides are never inset";
    // A fit has to start from the screen, not from the rectangle it left last time. In the
    // "both_edges" case, insets of 100 at each end taken twice would leave 1520 instead of 1720.
    fit->FitSafeArea();  // again: the same
    EXPECT_NEAR(rt->worldRect().height, c.expected.height, 1e-3);
}

// With the safe area from 100 to 1820, switching the top off gives 100 to 1920 and switching the
// bottom off gives 0 to 1820, both 1820 high. "both_edges" also has 30 at each side, which the
// expected rectangle ignores.
INSTANTIATE_TEST_SUITE_P(Cases, SafeAreaTest,
                         ::testing::Values(SafeAreaCase{.name = "whole_screen",
                                                        .safeArea = {0, 0, 1080, 1920},
                                                        .useTop = true,
                                                        .useBottom = true,
                                                        .expected = {0, 0, 1080, 1920}},
                                           SafeAreaCase{.name = "a_notch_at_the_top",
                                                        .safeArea = {0, 0, 1080, 1800},
                                                        .useTop = true,
                                                        .useBottom = true,
                                                        .expected = {0, 0, 1080, 1800}},
                                           SafeAreaCase{.name = "both_edges",
                                                        .safeArea = {30, 100, 1020, 1720},
                                                        .useTop = true,
                                                        .useBottom = true,
                                                        .expected = {0, 100, 1080, 1720}},
                                           SafeAreaCase{.name = "top_switched_off",
                                                        .safeArea = {0, 100, 1080, 1720},
                                                        .useTop = false,
                                                        .useBottom = true,
                                                        .expected = {0, 100, 1080, 1820}},
                                           SafeAreaCase{.name = "bottom_switched_off",
                                                        .safeArea = {0, 100, 1080, 1720},
                                                        .useTop = true,
                                                        .useBottom = false,
                                                        .expected = {0, 0, 1080, 1820}}));

TEST_F(CanvasPartsTest, TheBackgroundTakesItsSpriteOrHides) {
    auto* background =
        Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Background", m_canvas);
    auto* image = background->AddComponent<Engine::UI::Image>();
    auto* fit = m_canvas->AddComponent<TestZembraCanvas>();
    fit->m_backgroundImage = image;
    host.Step();
    // With no sprite set, the whole object is switched off, not just its image.
    EXPECT_FALSE(background->activeSelf());

    auto* other = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Other");
    auto* otherImage = other->AddComponent<Engine::UI::Image>();
    auto* withSprite = other->AddComponent<TestZembraCanvas>();
    withSprite->m_backgroundImage = otherImage;
    withSprite->m_bgSprite = Engine::UI::Sprite::FromPath("Sprites/Background");
    host.Step();
    EXPECT_TRUE(other->activeSelf());
    ASSERT_NE(otherImage->sprite(), nullptr);
    EXPECT_EQ(otherImage->sprite()->path, "Sprites/Background");
}

// ---- spinner, time pause, invisible target

TEST_F(CanvasPartsTest, TheSpinnerCountsAndNeverGoesBelowNothing) {
    auto* g = Engine::GameObject::Create("Spinner");
    auto* spinner = g->AddComponent<ZBCore::UI::LoadingSpinnerWidget>();
    // Adding the component is enough to hide the object; no frame is needed.
    EXPECT_FALSE(g->activeSelf());
    spinner->AddRequest();
    spinner->AddRequest();
    EXPECT_TRUE(g->activeSelf());
    spinner->RemoveRequest();
    EXPECT_TRUE(g->activeSelf());
    spinner->RemoveRequest();
    // One removal more than there were requests. The count stays at 0; at -1 the next request
    // would only bring it back to 0 and the spinner would stay hidden.
    spinner->RemoveRequest();
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(spinner->pendingRequests(), 0);
    spinner->AddRequest();
    EXPECT_TRUE(g->activeSelf());
}

// Adding the component stops time at once, but a destroyed one lets go only after a step. The host
// keeps stepping while the time scale is 0, and the scale returns to 1 only when no pause is left.
TEST_F(CanvasPartsTest, TimeStaysStoppedUntilTheLastPauseGoes) {
    auto* first = Engine::GameObject::Create("First");
    first->AddComponent<ZBCore::UI::PauseTimeScale>();
    auto* second = Engine::GameObject::Create("Second");
    second->AddComponent<ZBCore::UI::PauseTimeScale>();
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    Engine::GameObject::Destroy(first);
    host.Step();
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    Engine::GameObject::Destroy(second);
    host.Step();
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(CanvasPartsTest, AnInvisibleTargetDrawsNothingButTakesPresses) {
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Tap", m_canvas);
    // Stretched over the canvas so that the click at 500, 500 lands on it.
    g->transformAs<Engine::UI::RectTransform>()->Stretch();
    auto* graphic = g->AddComponent<ZBCore::UI::NonDrawingGraphic>();
    int clicks = 0;
    g->AddComponent<Engine::UI::Button>()->onClick.Subscribe([&clicks] { ++clicks; });
    EXPECT_FALSE(graphic->Draws());
    Engine::UI::EventSystem::Click({500, 500});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
