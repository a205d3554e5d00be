/*
 * Checks the CoroutineUtils tweens that drive the colour or alpha of a graphic, sprite, material,
 * renderer or canvas group. The fixture holds one target of each kind, and its helpers switch on
 * Target so that one test body can run against them all. Calling a tween only makes a routine;
 * Start steps a frame of 0.25 s and hands the routine to the host, which runs its first step at
 * once, and each later frame runs one more. The tests then compare the values sent to the
 * callback, the state of the target and the number of end callbacks.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using GameplayTest::Host;
using ZBGameplay::CoroutineUtils;
using Type = ZBGameplay::ZBEase::Type;
using ::testing::ElementsAre;
using ::testing::FloatNear;

namespace {

enum class Target { Graphic, Sprite, Material, Renderer, Group };

const char* NameOf(Target target) {
    switch (target) {
        case Target::Graphic:
            return "graphic";
        case Target::Sprite:
            return "sprite";
        case Target::Material:
            return "material";
        case Target::Renderer:
            return "renderer";
        case Target::Group:
            return "canvas group";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new target is not handled.
    return "";
}

bool Finite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// A smooth step (flat tangents): 3t² − 2t³.
std::shared_ptr<Engine::AnimationCurve> SmoothStep() {
    return std::make_shared<Engine::AnimationCurve>(
        std::vector<Engine::Keyframe>{{0, 0, 0, 0}, {1, 1, 0, 0}});
}

// One target of each kind; the renderer's shared material is also drawn by
// a second renderer, which must keep its colour.
class TweenTargetTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
        graphic = GameObject::Create("Graphic")->AddComponent<Engine::UI::Image>();
        sprite = GameObject::Create("Sprite")->AddComponent<Engine::SpriteRenderer>();
        material = Engine::Material::Create(Color::white(), "Plain");
        // Grey, unlike the colours the tweens use, so a write that reaches the shared material
        // shows up on it and on the neighbour.
        shared = Engine::Material::Create(Color(0.5f, 0.5f, 0.5f, 1), "Shared");
        renderer = GameObject::Create("Renderer")->AddComponent<Engine::MeshRenderer>();
        renderer->SetSharedMaterial(shared);
        neighbour = GameObject::Create("Neighbour")->AddComponent<Engine::MeshRenderer>();
        neighbour->SetSharedMaterial(shared);
        group = GameObject::Create("Group")->AddComponent<Engine::UI::CanvasGroup>();
    }

    // The colour (for the group: its alpha as the alpha) the target has now.
    Color ColourOf(Target target) const {
        switch (target) {
            case Target::Graphic:
                return graphic->color();
            case Target::Sprite:
                return sprite->color();
            case Target::Material:
                return material->color();
            case Target::Renderer:
                return renderer->materialColor();
            case Target::Group:
                return Color(0, 0, 0, group->alpha());
        }
        return {};
    }

    // Puts a target into a known state by hand, outside any tween. For the group only the alpha of
    // the colour counts.
    void SetColour(Target target, const Color& c) {
        switch (target) {
            case Target::Graphic:
                graphic->SetColor(c);
                break;
            case Target::Sprite:
                sprite->SetColor(c);
                break;
            case Target::Material:
                material->SetColor(c);
                break;
            case Target::Renderer:
                // Goes through the renderer's own material and not through shared, which the
                // neighbour draws as well.
                renderer->material()->SetColor(c);
                break;
            case Target::Group:
                group->SetAlpha(c.a);
                break;
        }
    }

    // Removes the component and not the game object that carries it; the material is destroyed
    // directly, as it belongs to no object here.
    void Destroy(Target target) {
        switch (target) {
            case Target::Graphic:
                GameObject::Destroy(graphic);
                break;
            case Target::Sprite:
                GameObject::Destroy(sprite);
                break;
            case Target::Material:
                GameObject::Destroy(material);
                break;
            case Target::Renderer:
                GameObject::Destroy(renderer);  // its own material goes with it
                break;
            case Target::Group:
                GameObject::Destroy(group);
                break;
        }
    }

    // The colour member for that target (none for the group).
    Engine::Routine LerpColourOf(Target target, Color start, Color end, float duration,
                                 std::shared_ptr<Engine::AnimationCurve> curve, Type type,
                                 CoroutineUtils::ColourCallback sent, bool clamp = true) {
        // Counts the calls instead of setting a flag, so an end callback that came twice would
        // show as 2. It holds the fixture by pointer, so the routine must not run on after the
        // fixture is gone.
        auto done = [this] { ++finished; };
        switch (target) {
            case Target::Graphic:
                // A null curve selects the overload that takes an easing type; with a curve, type
                // goes unused. The same choice is made for each target.
                return curve ? CoroutineUtils::LerpGraphicColour(*graphic, start, end, duration,
                                                                 curve, sent, done, clamp)
                             : CoroutineUtils::LerpGraphicColour(*graphic, start, end, duration,
                                                                 type, sent, done, clamp);
            case Target::Sprite:
                return curve ? CoroutineUtils::LerpSpriteColour(*sprite, start, end, duration,
                                                                curve, sent, done, clamp)
                             : CoroutineUtils::LerpSpriteColour(*sprite, start, end, duration, type,
                                                                sent, done, clamp);
            case Target::Material:
                return curve ? CoroutineUtils::LerpMaterialColour(*material, start, end, duration,
                                                                  curve, sent, done, clamp)
                             : CoroutineUtils::LerpMaterialColour(*material, start, end, duration,
                                                                  type, sent, done, clamp);
            case Target::Renderer:
                return curve ? CoroutineUtils::LerpRendererColour(*renderer, start, end, duration,
                                                                  curve, sent, done, clamp)
                             : CoroutineUtils::LerpRendererColour(*renderer, start, end, duration,
                                                                  type, sent, done, clamp);
            case Target::Group:
                break;
        }
        // An empty routine for the group, so a case list must not pair the group with a colour
        // tween.
        return {};
    }

    // The alpha member for that target (none for the sprite).
    Engine::Routine LerpAlphaOf(Target target, float start, float end, float duration,
                                std::shared_ptr<Engine::AnimationCurve> curve,
                                CoroutineUtils::FloatCallback sent) {
        // The type form here is fixed to LINEAR, and the clamp argument is left at its default.
        auto done = [this] { ++finished; };
        switch (target) {
            case Target::Graphic:
                return curve ? CoroutineUtils::LerpAlpha(*graphic, start, end, duration, curve,
                                                         sent, done)
                             : CoroutineUtils::LerpAlpha(*graphic, start, end, duration,
                                                         Type::LINEAR, sent, done);
            case Target::Material:
                return curve ? CoroutineUtils::LerpAlpha(*material, start, end, duration, curve,
                                                         sent, done)
                             : CoroutineUtils::LerpAlpha(*material, start, end, duration,
                                                         Type::LINEAR, sent, done);
            case Target::Renderer:
                return curve ? CoroutineUtils::LerpAlpha(*renderer, start, end, duration, curve,
                                                         sent, done)
                             : CoroutineUtils::LerpAlpha(*renderer, start, end, duration,
                                                         Type::LINEAR, sent, done);
            case Target::Group:
                return curve ? CoroutineUtils::LerpAlpha(*group, start, end, duration, curve, sent,
                                                         done)
                             : CoroutineUtils::LerpAlpha(*group, start, end, duration, Type::LINEAR,
                                                         sent, done);
            case Target::Sprite:
                break;
        }
        return {};
    }

    // One frame of 0.25 s first, so the first step (run at the start) reads it.
    Engine::RoutineHandle Start(Engine::Routine routine) {
        // The frame comes first so that the delta time is already 0.25 when StartRoutine runs the
        // first step. A tween has therefore used up 0.25 s when this returns, and the tests count
        // that as step 1.
        frames.Step(0.25);
        return host->StartRoutine(std::move(routine));
    }

    Host* host = nullptr;
    Engine::UI::Image* graphic = nullptr;
    Engine::SpriteRenderer* sprite = nullptr;
    Engine::Material* material = nullptr;
    Engine::Material* shared = nullptr;
    Engine::MeshRenderer* renderer = nullptr;
    // Draws the same shared material as renderer; it is never tweened and serves as a witness.
    Engine::MeshRenderer* neighbour = nullptr;
    Engine::UI::CanvasGroup* group = nullptr;
    // End callbacks so far; it starts at 0 for each test, as GoogleTest makes a new fixture object
    // every time.
    int finished = 0;
};

struct ColourCase {
    Target target;
    bool curve;  // the smooth-step curve form, else the LINEAR type form
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << NameOf(c.target) << (c.curve ? " with a curve" : " with a type");
}

class ColourTargets : public TweenTargetTest, public ::testing::WithParamInterface<ColourCase> {};

// The end is noticed one step after the time has run out. Start sends t = 0.25, steps 2 to 5 send
// 0.5, 0.75, 1 and 1, and step 6 sends nothing and only calls back.
TEST_P(ColourTargets, EachStepSetsTheColourThenSendsItAndTheEndCallsBackAStepLater) {
    const ColourCase& c = GetParam();
    const Color from(1, 0, 0, 1);
    const Color to(0, 0.5f, 1, 0.5f);
    std::vector<Color> sent;
    std::vector<Color> onTarget;  // the target's colour as each value is sent
    Start(LerpColourOf(c.target, from, to, 1.0f, c.curve ? SmoothStep() : nullptr, Type::LINEAR,
                       [&](Color v) {
                           // The target is read inside the callback, the only moment that can show
                           // whether the colour was set before it was sent. Both vectors are held
                           // by reference, so the tween has to end within this test body.
                           sent.push_back(v);
                           onTarget.push_back(ColourOf(c.target));
                       }));
    for (int step = 2; step <= 6; ++step) {
        EXPECT_EQ(finished, 0) << "step " << step;
        frames.Step(0.25);
    }
    EXPECT_EQ(finished, 1);
    // t = 0.25, 0.5, 0.75, 1, then 1 again (elapsed 1.25, limited).
    ASSERT_EQ(sent.size(), 5u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const float t = std::min(0.25f * static_cast<float>(i + 1), 1.0f);
        // The curve form is checked against the formula of the smooth step. At t = 0.25 it gives
        // 0.0625 * 2.5 = 0.15625, so red is 0.84375, where the LINEAR form has 0.75.
        const float e = c.curve ? t * t * (3 - 2 * t) : t;
        const Color expected = Color::Lerp(from, to, e);
        EXPECT_NEAR(sent[i].r, expected.r, 1e-5f) << i;
        EXPECT_NEAR(sent[i].g, expected.g, 1e-5f) << i;
        EXPECT_NEAR(sent[i].b, expected.b, 1e-5f) << i;
        EXPECT_NEAR(sent[i].a, expected.a, 1e-5f) << i;
        EXPECT_EQ(onTarget[i], sent[i]) << "set before it is sent, " << i;
    }
    EXPECT_EQ(ColourOf(c.target), to);
    // More frames after the end must not bring a second callback.
    frames.RunFrames(3);
    EXPECT_EQ(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, ColourTargets,
    ::testing::Values(ColourCase{Target::Graphic, false}, ColourCase{Target::Graphic, true},
                      ColourCase{Target::Sprite, false}, ColourCase{Target::Sprite, true},
                      ColourCase{Target::Material, false}, ColourCase{Target::Material, true},
                      ColourCase{Target::Renderer, false}, ColourCase{Target::Renderer, true}));

TEST_F(TweenTargetTest, ARendererTweenWorksOnItsOwnInstanceMadeWhenCalled) {
    Engine::Routine routine = CoroutineUtils::LerpRendererColour(
        *renderer, Color::red(), Color::blue(), 0.5f, Type::LINEAR, {}, [&] { ++finished; });
    ASSERT_TRUE(renderer->hasOwnMaterial()) << "made by the call, before the start";
    // Taken after the call, when the renderer's material is already its own instance; before the
    // call this would have been shared.
    Engine::Material* own = renderer->sharedMaterial();
    EXPECT_NE(own, shared);
    Start(std::move(routine));
    // At a duration of 0.5 the start reaches one half, the first two frames both send the full
    // value, and the third calls back.
    frames.RunFrames(3, 0.25);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(own->color(), Color::blue());
    EXPECT_EQ(renderer->materialColor(), Color::blue());
    EXPECT_EQ(shared->color(), Color(0.5f, 0.5f, 0.5f, 1)) << "the shared material is untouched";
    EXPECT_EQ(neighbour->materialColor(), Color(0.5f, 0.5f, 0.5f, 1));
}

struct AlphaCase {
    Target target;
    bool curve;
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << NameOf(c.target) << (c.curve ? " with a curve" : " with a type");
}

class AlphaTargets : public TweenTargetTest, public ::testing::WithParamInterface<AlphaCase> {};

// An alpha tween has to write a whole colour, so it takes red, green and blue from the target at
// the moment of the call. The alpha of 0.9 found there plays no part, as the tween runs from its
// own start value of 1 down to 0.
TEST_P(AlphaTargets, SendTheAlphaAndKeepTheColourTheTargetHadWhenCalled) {
    const AlphaCase& c = GetParam();
    const Color atCall(0.2f, 0.4f, 0.6f, 0.9f);
    SetColour(c.target, atCall);
    std::vector<float> sent;
    std::vector<float> onTarget;
    Engine::Routine routine =
        LerpAlphaOf(c.target, 1.0f, 0.0f, 0.5f, c.curve ? SmoothStep() : nullptr, [&](float a) {
            sent.push_back(a);
            onTarget.push_back(ColourOf(c.target).a);
        });
    // Changed between the call and the start: the call's colour counts.
    SetColour(c.target, Color(1, 1, 1, 0.3f));
    Start(std::move(routine));
    frames.RunFrames(3, 0.25);
    EXPECT_EQ(finished, 1);
    // t = 0.5, 1, 1 (limited); both easings give 0.5 at the middle.
    EXPECT_THAT(sent, ElementsAre(FloatNear(0.5f, 1e-6f), 0.0f, 0.0f));
    EXPECT_EQ(onTarget, sent) << "set before it is sent";
    // The group is left out because it has an alpha and no colour to keep.
    if (c.target != Target::Group) {
        EXPECT_EQ(ColourOf(c.target), Color(0.2f, 0.4f, 0.6f, 0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, AlphaTargets,
    ::testing::Values(AlphaCase{Target::Graphic, false}, AlphaCase{Target::Graphic, true},
                      AlphaCase{Target::Material, false}, AlphaCase{Target::Material, true},
                      AlphaCase{Target::Renderer, false}, AlphaCase{Target::Renderer, true},
                      AlphaCase{Target::Group, false}, AlphaCase{Target::Group, true}));

TEST_F(TweenTargetTest, ARendererAlphaTweenLeavesTheSharedMaterialAlone) {
    // The duration equals one frame, so the first step already reaches 0.25. The type and both
    // callbacks are left to their defaults.
    Start(CoroutineUtils::LerpAlpha(*renderer, 1.0f, 0.25f, 0.25f));
    frames.RunFrames(2, 0.25);
    // The grey comes from the shared material, so the renderer's own instance must start as a copy
    // of its colour, with only the alpha changed after that.
    EXPECT_EQ(renderer->materialColor(), Color(0.5f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ(shared->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(neighbour->materialColor(), Color(0.5f, 0.5f, 0.5f, 1));
}

// Only pairs that have a tween belong in the list: a sprite with alpha or a group with colour
// would yield an empty routine and test nothing.
struct GoneCase {
    Target target;
    bool alpha;  // the alpha member, else the colour member
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << NameOf(c.target) << (c.alpha ? " alpha" : " colour");
}

class GoneTargets : public TweenTargetTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(GoneTargets, ATargetDestroyedMidTweenEndsItLoggedWithoutCallback) {
    const GoneCase& c = GetParam();
    Platform::LogCapture log;
    const Engine::RoutineHandle handle =
        Start(c.alpha ? LerpAlphaOf(c.target, 0.0f, 1.0f, 1.0f, nullptr, {})
                      : LerpColourOf(c.target, Color::red(), Color::blue(), 1.0f, nullptr,
                                     Type::LINEAR, {}));
    // Two steps are done now, 0.5 s of 1 s, so the target goes away in the middle of the tween.
    frames.Step(0.25);
    EXPECT_TRUE(handle.IsRunning());
    Destroy(c.target);
    // Eight frames are 2 s, more than the rest of the tween, so a routine that carried on would
    // have ended and called back by now. A count of 0 thus means the callback was dropped, not
    // that it is still to come.
    frames.RunFrames(8, 0.25);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(log.Contains("the target was destroyed"));
}

INSTANTIATE_TEST_SUITE_P(
    Tweens, GoneTargets,
    ::testing::Values(GoneCase{Target::Graphic, false}, GoneCase{Target::Sprite, false},
                      GoneCase{Target::Material, false}, GoneCase{Target::Renderer, false},
                      GoneCase{Target::Graphic, true}, GoneCase{Target::Material, true},
                      GoneCase{Target::Renderer, true}, GoneCase{Target::Group, true}));

// The narrowest moment: the last value has been sent and only the end callback is left. The check
// for a destroyed target has to come before that callback.
TEST_F(TweenTargetTest, ATargetDestroyedBeforeTheEndStepGetsNoCallback) {
    Platform::LogCapture log;
    const Engine::RoutineHandle handle = Start(CoroutineUtils::LerpGraphicColour(
        *graphic, Color::red(), Color::blue(), 0.25f, Type::LINEAR, {}, [&] { ++finished; }));
    frames.Step(0.25);  // elapsed 0.5: past the end, found on the next step
    // Immediate, because the graphic has to be gone before the very next step, which would
    // otherwise call back.
    GameObject::DestroyImmediate(graphic);
    frames.RunFrames(3, 0.25);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(log.Contains("the target was destroyed"));
}

TEST_F(TweenTargetTest, UnusableProgressNeverReachesTheTarget) {
    // Zero duration counts as full progress; IN_CIRC past the end (clamp off)
    // has no value and is skipped.
    struct Case {
        const char* name;
        float duration;
        Type type;
        double dt;
        std::vector<float> alphas;  // alpha of each colour sent
    };
    const Case cases[] = {
        {"zero duration", 0.0f, Type::LINEAR, 0.25, {1.0f}},
        {"in-circ past the end", 1.0f, Type::IN_CIRC, 0.3, {}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the count starts again for each. Six frames are enough
        // for a case to finish before the next one uses the same graphic.
        finished = 0;
        std::vector<Color> written;
        // The last argument turns the clamp off, so progress may pass 1. The callback ignores the
        // value it gets and records the graphic's own colour, since what reached the target is
        // what matters here.
        Start(CoroutineUtils::LerpGraphicColour(
            *graphic, Color(1, 1, 1, 0), Color(1, 1, 1, 1), c.duration, c.type,
            [&](Color) { written.push_back(graphic->color()); }, [&] { ++finished; }, false));
        // Start's own frame is 0.25 s, so with frames of 0.3 s the elapsed time is 0.25, 0.55,
        // 0.85 and then 1.15. In-circ needs the square root of 1 - t * t, which is negative at
        // 1.15, so three values are sent and the fourth is skipped, yet the end callback still
        // comes.
        frames.RunFrames(6, c.dt);
        EXPECT_EQ(finished, 1) << c.name;
        for (const Color& w : written)
            EXPECT_TRUE(Finite(w)) << c.name;
        EXPECT_TRUE(Finite(graphic->color())) << c.name;
        if (!c.alphas.empty()) {
            // Fatal on a wrong count, because the next line reads the first element. With a
            // duration of 0 the tween sends its end value once and calls back on the following
            // step.
            ASSERT_EQ(written.size(), c.alphas.size()) << c.name;
            EXPECT_EQ(written[0].a, c.alphas[0]) << c.name;
        } else {
            // t = 0.3, 0.6, 0.9 sent; 1.2 has no value.
            EXPECT_EQ(written.size(), 3u) << c.name;
        }
    }
}

TEST_F(TweenTargetTest, ACanvasGroupTweenOnTheRealClockRunsWhileGameTimeStands) {
    // Start is not used here, because its frame would run with the time scale already at 0. This
    // step gives the real clock its 0.25 s before game time is stopped.
    frames.Step(0.25);
    Engine::Time::SetTimeScale(0.0f);
    host->StartRoutine(CoroutineUtils::LerpAlpha(
        *group, 0.0f, 1.0f, 0.5f, Type::LINEAR, {}, [&] { ++finished; }, true, true));
    // The last true in the call above selects the real clock. Half of the 0.5 s passed at the
    // start, so the frames send 1 twice and then call back, although scaled time does not move.
    frames.RunFrames(3, 0.25);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(finished, 1);
    // The time scale is static and outlasts this test, so it is put back for the next ones. The
    // checks above are EXPECT, which lets this line run even when one of them fails.
    Engine::Time::SetTimeScale(1.0f);
}

}  // namespace
