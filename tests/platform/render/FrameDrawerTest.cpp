#include "RenderTestSupport.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

using Engine::Color;
using Engine::MeshRenderer;
using Engine::Rect;
using Engine::Vector3;
using RenderTest::Near;
using RenderTest::Rgb;

namespace {

class FrameDrawerTest : public RenderTest::RenderFixture {
protected:
    // White pixels (all channels above 200) in a screen rectangle.
    int InkIn(const Rect& r) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                const Rgb c = At(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
            }
        }
        return n;
    }
};

// The fixture: a canvas with a coloured image, a half-filled image and a
// text at the top; a red box below them, seen by the main camera and lit
// from the camera's side with a little ambient light.
TEST_F(FrameDrawerTest, FixtureSceneDrawsEachPartWhereItBelongs) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Blue", canvas, Rect(10, 250, 60, 60), Color::blue());
    auto* half = RenderTest::MakeImage("Half", canvas, Rect(100, 250, 80, 60), Color::green());
    half->SetType(Engine::UI::Image::Type::Filled);
    half->SetFillMethod(Engine::UI::Image::FillMethod::Horizontal);
    half->SetFillAmount(0.5f);
    auto* text = RenderTest::MakeRect("Label", canvas, Rect(10, 200, 220, 40))
                     ->AddComponent<Engine::UI::Text>();
    text->SetText("Hello");
    text->SetFontSize(24);
    text->SetColor(Color::white());

    Engine::Camera* camera = RenderTest::MakeCamera({0, 0, -5});
    RenderTest::MakeShape("Box", MeshRenderer::Primitive::Box, {0, -1, 0}, Color::red());
    RenderTest::MakeSun(Vector3::forward());
    Engine::RenderSettings::SetAmbientSkyColor({0.2f, 0.2f, 0.2f});

    Draw();
    EXPECT_TRUE(Near(At(40, 280), {0, 0, 255}));
    EXPECT_TRUE(Near(At(110, 280), {0, 255, 0}));  // the filled half
    EXPECT_TRUE(Near(At(170, 280), {0, 0, 0}));    // the empty half
    EXPECT_GT(InkIn(Rect(10, 200, 110, 40)), 20);  // "Hello", left-aligned
    EXPECT_EQ(InkIn(Rect(150, 200, 80, 40)), 0);

    const Vector3 front = camera->WorldToScreenPoint({0, -1, -0.5f});
    const Vector3 top = camera->WorldToScreenPoint({0, -0.5f, 0.2f});
    EXPECT_TRUE(Near(At(static_cast<int>(front.x), static_cast<int>(front.y)), {255, 0, 0}));
    EXPECT_TRUE(Near(At(static_cast<int>(top.x), static_cast<int>(top.y)), {51, 0, 0}));
    EXPECT_TRUE(Near(At(5, 5), {0, 0, 0}));
}

// A world drawn at half the target's size is stretched over all of it; the
// UI over it is still drawn at the target's own size.
TEST_F(FrameDrawerTest, AWorldDrawnSmallerIsStretchedOverTheTargetUnderASharpUI) {
    auto* camera = RenderTest::MakeCamera({0, 0, -10});
    camera->SetBackgroundColor({0, 0, 1, 1});
    RenderTest::MakeSun(Vector3::forward());
    // A red box over the left of the view, a green UI strip on the right.
    RenderTest::MakeShape("Box", MeshRenderer::Primitive::Box, {-3, 0, 0}, Color::red(),
                          {6, 20, 1});
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Strip", canvas, Rect(180, 0, 20, HEIGHT), Color::green());
    Draw();
    Engine::FrameDrawer::Options half;
    half.worldScale = 0.5f;
    ASSERT_TRUE(m_surface->DrawFrame(half));
    auto at = [this](int x) { return At(x, HEIGHT / 2); };
    EXPECT_TRUE(Near(at(5), {255, 0, 0}));
    EXPECT_TRUE(Near(at(WIDTH - 5), {0, 0, 255})) << "the world reaches the target's edge";
    // The box's edge is blurred by the stretch; the strip's edges are not.
    int blended = 0;
    for (int x = 60; x < 180; ++x) {
        const Rgb c = at(x);
        if (c.r > 10 && c.r < 245) ++blended;
    }
    EXPECT_GT(blended, 0) << "a world drawn at full size";
    EXPECT_TRUE(Near(at(179), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(at(180), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(at(199), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(at(200), {0, 0, 255}, 0));
    // At full size the box's edge is sharp.
    Draw();
    blended = 0;
    for (int x = 60; x < 180; ++x) {
        const Rgb c = at(x);
        if (c.r > 10 && c.r < 245) ++blended;
    }
    EXPECT_EQ(blended, 0);
}

}  // namespace
