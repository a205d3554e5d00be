#include "RenderTestSupport.h"

#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FillShape.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
using Engine::UI::Image;
using Engine::UI::TextAnchor;
using RenderTest::Near;
using RenderTest::Rgb;

namespace {

class UIDrawTest : public RenderTest::RenderFixture {
protected:
    // Pixels brighter than mid-grey on every channel in a screen rectangle.
    int InkIn(const Rect& r) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                const Rgb c = At(x, y);
                if (c.r > 128 && c.g > 128 && c.b > 128) ++n;
            }
        }
        return n;
    }
    // The leftmost and rightmost columns with ink in a band of rows.
    std::pair<int, int> InkColumns(const Rect& r) const {
        int lo = -1, hi = -1;
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
            if (InkIn(Rect(static_cast<float>(x), r.y, 1, r.height)) > 0) {
                if (lo < 0) lo = x;
                hi = x;
            }
        }
        return {lo, hi};
    }
    Engine::UI::Text* MakeText(const Rect& r, const std::string& s, int size,
                               TextAnchor a = TextAnchor::UpperLeft) {
        auto* canvas = Engine::GameObject::Find("Canvas");
        if (!canvas) canvas = RenderTest::MakeCanvas("Canvas");
        auto* t = RenderTest::MakeRect("Text", canvas, r)->AddComponent<Engine::UI::Text>();
        t->SetText(s);
        t->SetFontSize(size);
        t->SetAlignment(a);
        t->SetColor(Color::white());
        return t;
    }
};

// Fill shapes as polygons of the unit square: which sample points each covers.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<Vector2> inside;
    std::vector<Vector2> outside;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

// Even-odd test against the polygon.
bool Covers(const std::vector<Vector2>& poly, const Vector2& p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

class FillShapeTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillShapeTest, CoversWhatTheFillShows) {
    const FillCase& c = GetParam();
    const std::vector<Vector2> poly =
        Engine::detail::FillPolygon(c.method, c.origin, c.clockwise, c.amount);
    for (const Vector2& p : c.inside)
        EXPECT_TRUE(poly.size() >= 3 && Covers(poly, p)) << p;
    for (const Vector2& p : c.outside)
        EXPECT_FALSE(poly.size() >= 3 && Covers(poly, p)) << p;
}

using M = Image::FillMethod;
INSTANTIATE_TEST_SUITE_P(
    Fills, FillShapeTest,
    ::testing::Values(
        FillCase{"horizontal_from_left_half",
                 M::Horizontal,
                 0,
                 true,
                 0.5f,
                 {{0.1f, 0.5f}, {0.45f, 0.9f}},
                 {{0.55f, 0.5f}, {0.9f, 0.1f}}},
        FillCase{"horizontal_from_right_quarter",
                 M::Horizontal,
                 1,
                 true,
                 0.25f,
                 {{0.9f, 0.5f}},
                 {{0.7f, 0.5f}, {0.1f, 0.5f}}},
        FillCase{
            "vertical_from_top_half", M::Vertical, 1, true, 0.5f, {{0.5f, 0.9f}}, {{0.5f, 0.4f}}},
        FillCase{"vertical_from_bottom_tenth",
                 M::Vertical,
                 0,
                 true,
                 0.1f,
                 {{0.5f, 0.05f}},
                 {{0.5f, 0.15f}}},
        FillCase{"radial360_bottom_clockwise_quarter",
                 M::Radial360,
                 0,
                 true,
                 0.25f,
                 {{0.25f, 0.25f}},
                 {{0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        FillCase{"radial360_bottom_anticlockwise_quarter",
                 M::Radial360,
                 0,
                 false,
                 0.25f,
                 {{0.75f, 0.25f}},
                 {{0.25f, 0.25f}, {0.75f, 0.75f}}},
        FillCase{"radial360_top_clockwise_three_quarters",
                 M::Radial360,
                 2,
                 true,
                 0.75f,
                 {{0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}},
                 {{0.25f, 0.75f}}},
        FillCase{"radial360_left_clockwise_half",
                 M::Radial360,
                 3,
                 true,
                 0.5f,
                 {{0.5f, 0.9f}, {0.1f, 0.9f}},
                 {{0.5f, 0.1f}}},
        FillCase{"radial90_lower_left_clockwise_half",
                 M::Radial90,
                 0,
                 true,
                 0.5f,
                 {{0.2f, 0.8f}},
                 {{0.8f, 0.2f}}},
        FillCase{"radial90_upper_right_anticlockwise_half",
                 M::Radial90,
                 2,
                 false,
                 0.5f,
                 {{0.2f, 0.8f}},
                 {{0.8f, 0.2f}}},
        FillCase{"radial180_bottom_clockwise_half",
                 M::Radial180,
                 0,
                 true,
                 0.5f,
                 {{0.2f, 0.3f}},
                 {{0.8f, 0.3f}}},
        FillCase{"radial180_right_anticlockwise_half",
                 M::Radial180,
                 3,
                 false,
                 0.5f,
                 {{0.7f, 0.8f}},
                 {{0.7f, 0.2f}}},
        FillCase{"nothing_at_zero", M::Radial360, 0, true, 0.0f, {}, {{0.5f, 0.5f}, {0.1f, 0.1f}}},
        FillCase{"all_at_one", M::Radial180, 1, true, 1.0f, {{0.05f, 0.05f}, {0.95f, 0.95f}}, {}}));

TEST_F(UIDrawTest, CanvasesDrawBySortingOrderWhateverTheOrderMade) {
    auto* top = RenderTest::MakeCanvas("Top", 5);
    auto* bottom = RenderTest::MakeCanvas("Bottom", 0);
    RenderTest::MakeImage("Red", top, Rect(0, 0, 100, 100), Color::red());
    RenderTest::MakeImage("Blue", bottom, Rect(50, 50, 100, 100), Color::blue());
    Draw();
    EXPECT_TRUE(Near(At(75, 75), {255, 0, 0}));  // where they overlap
    EXPECT_TRUE(Near(At(120, 120), {0, 0, 255}));
}

TEST_F(UIDrawTest, GraphicsAreTintedAndFadedByTheirCanvasGroups) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    auto* panel = RenderTest::MakeRect("Panel", canvas, Rect(0, 0, 240, 320));
    panel->AddComponent<Engine::UI::CanvasGroup>()->SetAlpha(0.5f);
    RenderTest::MakeImage("Blue", panel, Rect(10, 10, 50, 50), Color::blue());
    RenderTest::MakeImage("Translucent", panel, Rect(100, 10, 50, 50), {1, 1, 1, 0.5f});
    auto* hidden = RenderTest::MakeImage("Hidden", canvas, Rect(10, 200, 50, 50), Color::white());
    hidden->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(At(30, 30), {0, 0, 128}));
    EXPECT_TRUE(Near(At(120, 30), {64, 64, 64}));
    EXPECT_TRUE(Near(At(30, 220), {0, 0, 0}));
}

// The picture's upper-left quarter is red, upper-right green, lower-left
// blue, lower-right white.
TEST_F(UIDrawTest, SpritesFromPackagedPicturesAreDrawnTheRightWayUpAndTinted) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    auto* plain = RenderTest::MakeImage("Plain", canvas, Rect(0, 200, 100, 100), Color::white());
    plain->SetSprite(Engine::UI::Sprite::FromPath("Sprites/Quarters"));
    auto* tinted = RenderTest::MakeImage("Tinted", canvas, Rect(120, 200, 100, 100), {1, 0, 0, 1});
    tinted->SetSprite(Engine::UI::Sprite::FromPath("Sprites/Quarters"));
    Draw();
    EXPECT_TRUE(Near(At(25, 275), {255, 0, 0}));
    EXPECT_TRUE(Near(At(75, 275), {0, 255, 0}));
    EXPECT_TRUE(Near(At(25, 225), {0, 0, 255}));
    EXPECT_TRUE(Near(At(75, 225), {255, 255, 255}));
    EXPECT_TRUE(Near(At(145, 225), {0, 0, 0}));    // blue times red
    EXPECT_TRUE(Near(At(195, 225), {255, 0, 0}));  // white times red
}

TEST_F(UIDrawTest, RunTimePicturesAndKeptShapesAndMissingPictures) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    // 2 x 1 pixels: green then white; shown in a square it keeps its shape.
    auto* made = RenderTest::MakeImage("Made", canvas, Rect(0, 0, 100, 100), Color::white());
    made->SetSprite(Engine::UI::Sprite::FromPixels(2, 1, {0, 255, 0, 255, 255, 255, 255, 255}));
    made->SetPreserveAspect(true);
    auto* missing = RenderTest::MakeImage("Missing", canvas, Rect(120, 0, 50, 50), Color::blue());
    missing->SetSprite(Engine::UI::Sprite::FromPath("Sprites/NotThere"));
    Draw();
    EXPECT_TRUE(Near(At(25, 50), {0, 255, 0}));
    EXPECT_TRUE(Near(At(75, 50), {255, 255, 255}));
    EXPECT_TRUE(Near(At(50, 10), {0, 0, 0}));     // below the kept shape
    EXPECT_TRUE(Near(At(140, 20), {0, 0, 255}));  // no picture: its colour
}

// Fill amount on screen: a radial fill of a quarter from the bottom,
// clockwise, covers the lower-left quarter; a sprite's fill cuts its picture.
TEST_F(UIDrawTest, FilledImagesShowTheirAmount) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    auto* radial = RenderTest::MakeImage("Radial", canvas, Rect(0, 0, 100, 100), Color::green());
    radial->SetType(Image::Type::Filled);
    radial->SetFillMethod(Image::FillMethod::Radial360);
    radial->SetFillOrigin(0);
    radial->SetFillAmount(0.25f);
    auto* bar = RenderTest::MakeImage("Bar", canvas, Rect(120, 0, 100, 100), Color::white());
    bar->SetSprite(Engine::UI::Sprite::FromPath("Sprites/Quarters"));
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Vertical);
    bar->SetFillOrigin(1);  // from the top
    bar->SetFillAmount(0.5f);
    Draw();
    EXPECT_TRUE(Near(At(25, 25), {0, 255, 0}));
    EXPECT_TRUE(Near(At(75, 25), {0, 0, 0}));
    EXPECT_TRUE(Near(At(25, 75), {0, 0, 0}));
    EXPECT_TRUE(Near(At(145, 75), {255, 0, 0}));  // the picture's top half, where it belongs
    EXPECT_TRUE(Near(At(195, 75), {0, 255, 0}));
    EXPECT_TRUE(Near(At(145, 25), {0, 0, 0}));
}

struct AlignCase {
    const char* name;
    TextAnchor anchor;
    int firstInkAtLeast, lastInkAtMost;  // screen columns, in a 240-wide rectangle
    bool top;                            // ink in the upper half of the rectangle
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class TextAlignTest : public UIDrawTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, TextSitsWhereItsAlignmentSays) {
    const AlignCase& c = GetParam();
    MakeText(Rect(0, 100, 240, 120), "Hi", 20, c.anchor);
    Draw();
    const auto [first, last] = InkColumns(Rect(0, 100, 240, 120));
    ASSERT_GE(first, 0) << "no ink";
    EXPECT_GE(first, c.firstInkAtLeast);
    EXPECT_LE(last, c.lastInkAtMost);
    EXPECT_EQ(InkIn(Rect(0, 160, 240, 60)) > 0, c.top);
    EXPECT_EQ(InkIn(Rect(0, 100, 240, 60)) > 0, !c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, TextAlignTest,
    ::testing::Values(AlignCase{"upper_left", TextAnchor::UpperLeft, 0, 40, true},
                      AlignCase{"upper_right", TextAnchor::UpperRight, 200, 239, true},
                      AlignCase{"lower_center", TextAnchor::LowerCenter, 100, 140, false},
                      AlignCase{"lower_left", TextAnchor::LowerLeft, 0, 40, false}));

TEST_F(UIDrawTest, LongTextWrapsAtSpacesAndLinesBelowTheBoxGo) {
    // Four words that fit two to a line in 120 pixels.
    MakeText(Rect(0, 200, 120, 60), "alpha beta gamma delta", 20);
    // The same with room for one line only.
    MakeText(Rect(130, 200, 110, 26), "alpha beta gamma delta", 20);
    Draw();
    EXPECT_GT(InkIn(Rect(0, 230, 120, 30)), 0);  // first line
    EXPECT_GT(InkIn(Rect(0, 200, 120, 30)), 0);  // second line
    EXPECT_EQ(InkIn(Rect(0, 120, 120, 80)), 0);  // nothing else below
    EXPECT_GT(InkIn(Rect(130, 200, 110, 26)), 0);
    EXPECT_EQ(InkIn(Rect(130, 150, 110, 50)), 0);  // the rest is left out
}

TEST_F(UIDrawTest, RichTextColoursItsRunsAndPlainTextShowsTheMarkup) {
    auto* rich = MakeText(Rect(0, 250, 240, 40), "<color=#FF0000>RED</color>", 24);
    auto* plain = MakeText(Rect(0, 150, 240, 40), "<b>x</b>", 24);
    plain->SetSupportRichText(false);
    Draw();
    int red = 0;
    for (int y = 250; y < 290; ++y)
        for (int x = 0; x < 240; ++x)
            if (At(x, y).r > 200 && At(x, y).g < 50) ++red;
    EXPECT_GT(red, 20);
    EXPECT_EQ(InkIn(Rect(0, 250, 240, 40)), 0);
    // The tags themselves are drawn: far wider than one letter.
    const auto [first, last] = InkColumns(Rect(0, 150, 240, 40));
    EXPECT_GT(last - first, 40);
    (void)rich;
}

TEST_F(UIDrawTest, BestFitShrinksTextUntilItFits) {
    auto* t = MakeText(Rect(20, 100, 100, 40), "Enormous", 20);
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextSizes(6, 120);
    Draw();
    const auto [first, last] = InkColumns(Rect(0, 60, 240, 120));
    EXPECT_GE(first, 20);
    EXPECT_LE(last, 120);
    EXPECT_GT(last - first, 50);  // grown past its own size to fill the width
}

// A sliced outline drawn at half size: its edges stretch along one axis and shrink
// along the other, and must show the stroke as strongly as the corners do (a
// picture level picked for the stretched axis blurs the stroke into its clear
// surroundings, leaving light seams in the middle of each side).
TEST_F(UIDrawTest, SlicedEdgesShrunkOneWayShowTheStrokeAsTheCornersDo) {
    // 128 x 128, a white 7-pixel stroke three pixels in from each side, clear elsewhere.
    constexpr int SIDE = 128, FROM = 3, TO = 10;
    std::vector<std::uint8_t> px(SIDE * SIDE * 4, 0);
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const auto onStroke = [](int v) { return v >= FROM && v < TO; };
            const bool inside = x >= FROM && x < SIDE - FROM && y >= FROM && y < SIDE - FROM;
            if (inside &&
                (onStroke(x) || onStroke(SIDE - 1 - x) || onStroke(y) || onStroke(SIDE - 1 - y)))
                std::fill_n(px.begin() + (y * SIDE + x) * 4, 4, std::uint8_t{255});
        }
    }
    auto outline = Engine::UI::Sprite::FromTexture(Engine::Texture::Create(SIDE, SIDE, px), {},
                                                   {44, 44, 44, 44});
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetUIScaleMode(Engine::UI::CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(0.5f);
    // 100 units: 50 pixels, corners of 22 and edges of 6 that shrink 40 texels to 6 pixels.
    auto* box = RenderTest::MakeImage("Box", canvas, Rect(40, 40, 100, 100), Color::white());
    box->SetSprite(outline);
    box->SetType(Image::Type::Sliced);
    Draw();
    // The brightness across the stroke along one row (left side) or one column (bottom).
    const auto acrossLeft = [this](int y) {
        int sum = 0;
        for (int x = 18; x < 28; ++x)
            sum += At(x, y).r;
        return sum;
    };
    const auto acrossBottom = [this](int x) {
        int sum = 0;
        for (int y = 18; y < 28; ++y)
            sum += At(x, y).r;
        return sum;
    };
    // The box spans 20..70 on screen; corners 20..42 and 48..70, the edge between.
    const int corner = acrossLeft(35);
    ASSERT_GT(corner, 600) << "no stroke drawn at the corner";
    EXPECT_NEAR(acrossLeft(45), corner, corner / 10) << "left edge, middle";
    EXPECT_NEAR(acrossBottom(45), acrossBottom(35), corner / 10) << "bottom edge, middle";
}

// A phone's notch and rounded corners hide what is outside the safe area.
TEST_F(UIDrawTest, OutsideTheSafeAreaIsBlack) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    RenderTest::MakeImage("Everything", canvas, Rect(0, 0, 240, 320), Color::white());
    Engine::Screen::SetSafeArea(Rect(0, 20, 240, 270));
    Draw();
    EXPECT_TRUE(Near(At(120, 10), {0, 0, 0}));
    EXPECT_TRUE(Near(At(120, 300), {0, 0, 0}));
    EXPECT_TRUE(Near(At(120, 150), {255, 255, 255}));
}

}  // namespace

// A raw image showing a render texture that is written every frame, as a
// video's is: the picture follows the pixels, and the GPU texture is made
// once and then only refilled.
TEST_F(UIDrawTest, ARenderTextureWrittenEachFrameIsRefilledInPlace) {
    auto* canvas = RenderTest::MakeCanvas("Canvas");
    auto target = std::make_shared<Engine::RenderTexture>(4, 4);
    auto* raw = RenderTest::MakeRect("Video", canvas, Rect(0, 0, 100, 100))
                    ->AddComponent<Engine::UI::RawImage>();
    raw->SetTexture(target);
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::uint64_t allocations = 0, updates = 0;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> px;
        for (int p = 0; p < 16; ++p)
            px.insert(px.end(), {static_cast<std::uint8_t>(colours[i].r),
                                 static_cast<std::uint8_t>(colours[i].g),
                                 static_cast<std::uint8_t>(colours[i].b), 255});
        ASSERT_TRUE(target->Write(px));
        const auto& stats = Draw().stats();
        EXPECT_TRUE(Near(At(50, 50), colours[i])) << "frame " << i;
        if (i == 0) {
            allocations = stats.textureAllocations;
            updates = stats.textureUpdates;
        } else {
            EXPECT_EQ(stats.textureAllocations, allocations) << "frame " << i;
            EXPECT_EQ(stats.textureUpdates, updates + static_cast<std::uint64_t>(i))
                << "frame " << i;
        }
    }
}
