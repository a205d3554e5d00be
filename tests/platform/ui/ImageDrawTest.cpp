/*
 * Draws images and raw images into a draw list and compares the vertices, uvs, indices, texture
 * and opaque flag that come out with fixed expected numbers. The shape and tile tests call
 * PopulateDrawList on one graphic with a DrawContext they fill in, so the rectangle, alpha and
 * scale come straight from the test. The nine-slice test and the last one go through UISystem
 * instead, where LayoutNow has to run before BuildDrawList. A quad's vertices run lower-left,
 * lower-right, upper-right, upper-left; y grows upwards on screen while v grows downwards, so the
 * lower edge of a whole picture has v = 1.
 */
#include "UITestSupport.h"

#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UISystem.h"

#include <functional>
#include <ostream>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using Engine::Rect;
using Engine::Texture;
using Engine::TexturePtr;
using Engine::Vector2;
using Engine::UI::DrawCommand;
using Engine::UI::DrawContext;
using Engine::UI::DrawList;
using Engine::UI::Graphic;
using Engine::UI::Image;
using Engine::UI::RawImage;
using Engine::UI::Sprite;

namespace {

// A texture of that size, every pixel white with that alpha.
TexturePtr Picture(int w, int h, std::uint8_t alpha = 255) {
    // Widening w first makes the whole product a std::size_t. There are four bytes to a pixel, so
    // an 8 by 8 picture takes 256.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on. The colour bytes stay
    // 255, so a picture with alpha 0 is transparent white.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = alpha;
    return Texture::Create(w, h, std::move(rgba));
}

// One tolerance serves both pixels and uvs. The checks don't stop the test, so a wrong shape
// reports each bad corner, named by what and the index i.
void ExpectNear(const Vector2& got, const Vector2& want, const char* what, std::size_t i) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " " << i;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " " << i;
}

// Fixture for the tests that have no table of cases; the parameterised ones derive from UIFixture
// on their own.
class ImageDrawTest : public UITest::UIFixture {};

// ---- one graphic's shapes, drawn into a list with a context of our own

const Rect AT(100, 200, 200, 100);

// One row of the shape table: how to build the graphic, the context to draw it with, and the
// single command and its vertices that should result. The number of positions is also the expected
// number of vertices.
struct ShapeCase {
    const char* name;
    // A std::function because the lambdas return Image* or RawImage*: it converts the result to
    // Graphic*, which a plain function pointer would not accept. The object and its textures are
    // made when the test runs, not when the table is built.
    std::function<Graphic*(GameObject*)> make;
    float groupAlpha;
    std::vector<Vector2> positions;
    std::vector<Vector2> uvs;  // empty: not looked at
    bool textured;
    bool opaque;
    // Rows that leave this out are drawn at AT. The two mirroring rows give a negative width or
    // height, with x or y at the opposite edge.
    Rect rect = AT;  // as laid out
};

// GoogleTest finds this overload by the argument's type and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageShapeTest : public UITest::UIFixture, public ::testing::WithParamInterface<ShapeCase> {};

// Runs each row through the same steps: build the graphic, draw it once, then compare the command
// before the vertices.
TEST_P(ImageShapeTest, AGraphicDrawsItsShapeWithItsPartOfThePicture) {
    const ShapeCase& c = GetParam();
    Graphic* g = c.make(UITest::MakeRect("Graphic", nullptr, AT));
    DrawContext ctx;
    // The shape follows this rectangle, not the one the object was made with: the mirroring rows
    // still make their object at AT but expect corners from c.rect.
    ctx.rect = c.rect;
    ctx.alpha = c.groupAlpha;
    DrawList list;
    g->PopulateDrawList(list, ctx);
    // Has to stop the test on failure, since the next line indexes the first command. The vertex
    // count below is asserted for the same reason.
    ASSERT_EQ(list.commands().size(), 1u);
    const DrawCommand& cmd = list.commands()[0];
    EXPECT_EQ(cmd.texture != nullptr, c.textured);
    EXPECT_EQ(cmd.opaque, c.opaque);
    ASSERT_EQ(list.vertices().size(), c.positions.size());
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
        ExpectNear(list.vertices()[i].position, c.positions[i], "position", i);
        // The graphic's own alpha and the group's multiply: 0.5 with a group at 1 gives 0.5, and
        // so does 1 with a group at 0.5. Either one makes the command not opaque.
        EXPECT_FLOAT_EQ(list.vertices()[i].color.a, g->color().a * c.groupAlpha);
        if (!c.uvs.empty()) ExpectNear(list.vertices()[i].uv, c.uvs[i], "uv", i);
    }
}

// Adds an Image to g and returns it for further settings. A null sprite is a valid argument and
// gives the plain, untextured quad.
Image* WithImage(GameObject* g, Engine::UI::SpritePtr sprite,
                 Image::Type type = Image::Type::Simple) {
    auto* image = g->AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetType(type);
    return image;
}

// The corners of AT in vertex order: x from 100 to 100 + 200, y from 200 to 200 + 100.
const std::vector<Vector2> WHOLE{{100, 200}, {300, 200}, {300, 300}, {100, 300}};
// Pairs with WHOLE corner by corner. A mirrored rectangle keeps these uvs and swaps the positions
// instead.
const std::vector<Vector2> ALL_UV{{0, 1}, {1, 1}, {1, 0}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageShapeTest,
    ::testing::Values(
        ShapeCase{.name = "without_a_sprite_a_plain_opaque_quad",
                  .make = [](GameObject* g) { return WithImage(g, nullptr); },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = {},
                  .textured = false,
                  .opaque = true},
        ShapeCase{.name = "a_translucent_colour_blends",
                  .make =
                      [](GameObject* g) {
                          // Even with no texture the quad stops being opaque once the colour's
                          // alpha is below 1.
                          auto* i = WithImage(g, nullptr);
                          i->SetAlpha(0.5f);
                          return i;
                      },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = {},
                  .textured = false,
                  .opaque = false},
        ShapeCase{.name = "the_groups_alpha_is_in_the_vertices",
                  .make = [](GameObject* g) { return WithImage(g, nullptr); },
                  .groupAlpha = 0.5f,
                  .positions = WHOLE,
                  .uvs = {},
                  .textured = false,
                  .opaque = false},
        ShapeCase{
            .name = "a_sprite_shows_its_part_of_the_picture",
            .make =
                [](GameObject* g) {
                    // The sprite is a 32 by 16 part at (16, 8) of a 64 by 32 texture: u runs from
                    // 16/64 = 0.25 to 48/64 = 0.75 and v from 8/32 = 0.25 to 24/32 = 0.75, the
                    // larger v at the lower edge.
                    return WithImage(g, Sprite::FromTexture(Picture(64, 32), {16, 8, 32, 16}));
                },
            .groupAlpha = 1.0f,
            .positions = WHOLE,
            .uvs = {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}},
            .textured = true,
            .opaque = true},
        ShapeCase{
            .name = "a_picture_with_transparent_pixels_blends",
            .make =
                [](GameObject* g) { return WithImage(g, Sprite::FromTexture(Picture(8, 8, 0))); },
            .groupAlpha = 1.0f,
            .positions = WHOLE,
            .uvs = ALL_UV,
            .textured = true,
            .opaque = false},
        ShapeCase{.name = "preserve_aspect_fits_and_centres_the_picture",
                  .make =
                      [](GameObject* g) {
                          // A square picture in a 200 by 100 rectangle is limited by the height,
                          // so it is drawn 100 by 100. The 100 left over is split evenly, 50 on
                          // each side, giving x from 150 to 250.
                          auto* i = WithImage(g, Sprite::FromTexture(Picture(32, 32)));
                          i->SetPreserveAspect(true);
                          return i;
                      },
                  .groupAlpha = 1.0f,
                  .positions = {{150, 200}, {250, 200}, {250, 300}, {150, 300}},
                  .uvs = ALL_UV,
                  .textured = true,
                  .opaque = true},
        ShapeCase{
            .name = "a_picture_that_cannot_be_read_leaves_a_plain_quad",
            .make =
                [](GameObject* g) { return WithImage(g, Sprite::FromPath("Sprites/NotThere")); },
            .groupAlpha = 1.0f,
            .positions = WHOLE,
            .uvs = {},
            .textured = false,
            .opaque = true},
        ShapeCase{.name = "sliced_without_a_border_is_stretched",
                  .make =
                      [](GameObject* g) {
                          // With no border there is nothing to keep unstretched, so a single quad
                          // of four vertices is expected rather than the sixteen of the sliced
                          // grid.
                          return WithImage(g, Sprite::FromTexture(Picture(16, 16)),
                                           Image::Type::Sliced);
                      },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = ALL_UV,
                  .textured = true,
                  .opaque = true},
        ShapeCase{.name = "filled_half_across_from_the_left",
                  .make =
                      [](GameObject* g) {
                          auto* i = WithImage(g, Sprite::FromTexture(Picture(64, 32)),
                                              Image::Type::Filled);
                          // The fill cuts shape and uv together, so the picture is cropped and not
                          // squeezed: the right edge moves to 100 + 200 * 0.5 = 200 and its u to
                          // 0.5. The origin is left at its default, which is the left side here.
                          i->SetFillMethod(Image::FillMethod::Horizontal);
                          i->SetFillAmount(0.5f);
                          return i;
                      },
                  .groupAlpha = 1.0f,
                  .positions = {{100, 200}, {200, 200}, {200, 300}, {100, 300}},
                  .uvs = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}},
                  .textured = true,
                  .opaque = true},
        ShapeCase{.name = "filled_a_quarter_down_from_the_top",
                  .make =
                      [](GameObject* g) {
                          auto* i = WithImage(g, Sprite::FromTexture(Picture(64, 32)),
                                              Image::Type::Filled);
                          // For a vertical fill, origin 1 is the top. A quarter of 100 is 25, so
                          // the lower edge rises to 300 - 25 = 275 and takes v = 0.25, while the
                          // top keeps v = 0.
                          i->SetFillMethod(Image::FillMethod::Vertical);
                          i->SetFillOrigin(1);
                          i->SetFillAmount(0.25f);
                          return i;
                      },
                  .groupAlpha = 1.0f,
                  .positions = {{100, 275}, {300, 275}, {300, 300}, {100, 300}},
                  .uvs = {{0, 0.25f}, {1, 0.25f}, {1, 0}, {0, 0}},
                  .textured = true,
                  .opaque = true},
        ShapeCase{.name = "a_raw_image_shows_its_uv_rect",
                  .make =
                      [](GameObject* g) {
                          auto* r = g->AddComponent<RawImage>();
                          r->SetTexture(Picture(4, 4));
                          // The rectangle is x, y, width, height in uv units, so u runs from 0.5
                          // to 0.5 + 0.5 = 1 and the right half of the picture fills the quad.
                          r->SetUVRect({0.5f, 0, 0.5f, 1});
                          return r;
                      },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = {{0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}},
                  .textured = true,
                  .opaque = true},
        ShapeCase{.name = "a_negative_uv_width_mirrors_it",
                  .make =
                      [](GameObject* g) {
                          auto* r = g->AddComponent<RawImage>();
                          r->SetTexture(Picture(4, 4));
                          // Starting at u = 1 with width -1 puts u = 1 on the left edge and 1 - 1
                          // = 0 on the right. The positions stay as they were, unlike with a
                          // negative rectangle.
                          r->SetUVRect({1, 0, -1, 1});
                          return r;
                      },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = {{1, 1}, {0, 1}, {0, 0}, {1, 0}},
                  .textured = true,
                  .opaque = true},
        ShapeCase{
            .name = "a_negative_width_mirrors_the_picture",
            .make = [](GameObject* g) { return WithImage(g, Sprite::FromTexture(Picture(8, 8))); },
            .groupAlpha = 1.0f,
            .positions = {{300, 200}, {100, 200}, {100, 300}, {300, 300}},
            .uvs = ALL_UV,
            .textured = true,
            .opaque = true,
            .rect = {300, 200, -200, 100}},
        ShapeCase{
            .name = "a_negative_height_shows_it_upside_down",
            .make = [](GameObject* g) { return WithImage(g, Sprite::FromTexture(Picture(8, 8))); },
            .groupAlpha = 1.0f,
            .positions = {{100, 300}, {300, 300}, {300, 200}, {100, 200}},
            .uvs = ALL_UV,
            .textured = true,
            .opaque = true,
            .rect = {100, 300, 200, -100}},
        ShapeCase{.name = "a_raw_image_without_a_texture_is_plain",
                  .make = [](GameObject* g) { return g->AddComponent<RawImage>(); },
                  .groupAlpha = 1.0f,
                  .positions = WHOLE,
                  .uvs = {},
                  .textured = false,
                  .opaque = true}));

// Opacity has to follow the texture's current pixels at each draw: the same RawImage and texture
// give a blended command first and an opaque one after SetPixels, with no second SetTexture.
TEST_F(ImageDrawTest, ARawImageShowsItsTexturesNewPixels) {
    auto texture = Texture::Create(2, 2);
    auto* raw = UITest::MakeRect("Raw", nullptr, AT)->AddComponent<RawImage>();
    raw->SetTexture(texture);
    DrawContext ctx;
    ctx.rect = AT;
    DrawList list;
    raw->PopulateDrawList(list, ctx);
    EXPECT_FALSE(list.commands()[0].opaque) << "transparent black to begin with";
    // Read before the pixels change, so that the later comparison shows SetPixels raised it.
    const auto before = texture->version();
    // Sixteen bytes are 2 * 2 pixels of four channels, all opaque white.
    ASSERT_TRUE(texture->SetPixels(std::vector<std::uint8_t>(16, 255)));
    // Without this, index 0 below would still be the command from the first draw.
    list.Clear();
    raw->PopulateDrawList(list, ctx);
    EXPECT_EQ(list.commands()[0].texture.get(), texture.get()) << "the same texture, shared";
    EXPECT_GT(texture->version(), before);
    EXPECT_TRUE(list.commands()[0].opaque);
}

// ---- tiles

struct TileCase {
    // Each row gives the rectangle, the sprite and the scale, then the tile count and what the
    // last tile looks like, which is where any cutting shows.
    const char* name;
    Vector2 rect;
    // A plain function pointer is enough here, as the lambdas capture nothing and return exactly
    // SpritePtr. The texture is again made inside the running test.
    Engine::UI::SpritePtr (*sprite)();
    // Multiplies the sprite's pixel size to give the tile's size on screen: 40 by 20 at 2 becomes
    // 80 by 40.
    float unitScale;
    // Columns times rows, with cut tiles counted.
    std::size_t quads;
    Vector2 lastTile;  // the upper-right tile's size on screen
    Vector2 lastUV;    // and the uv of its upper-right corner
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class TiledImageTest : public UITest::UIFixture, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TiledImageTest, TilesRepeatFromTheLowerLeftAndTheLastAreCut) {
    const TileCase& c = GetParam();
    // The object sits at (0, 0) but the context at (10, 20), so the corner checks below show that
    // tiling starts from the context's rectangle.
    auto* image = WithImage(UITest::MakeRect("Tiled", nullptr, {0, 0, c.rect.x, c.rect.y}),
                            c.sprite(), Image::Type::Tiled);
    DrawContext ctx;
    ctx.rect = {10, 20, c.rect.x, c.rect.y};
    ctx.unitScale = c.unitScale;
    DrawList list;
    image->PopulateDrawList(list, ctx);
    const auto& v = list.vertices();
    // Tiles share no vertices: each has four of its own and two triangles, hence six indices.
    ASSERT_EQ(v.size(), c.quads * 4);
    EXPECT_EQ(list.indices().size(), c.quads * 6);
    ExpectNear(v[0].position, {10, 20}, "first tile's corner", 0);
    const std::size_t last = v.size() - 4;  // the upper-right tile: lower-left, ..., upper-left
    ExpectNear(v[last + 2].position, {10 + c.rect.x, 20 + c.rect.y}, "last tile's corner", last);
    // Vertex 2 of a quad is its upper-right corner and vertex 0 its lower-left, so the difference
    // is the tile's size after cutting.
    ExpectNear(v[last + 2].position - v[last].position, c.lastTile, "last tile's size", last);
    ExpectNear(v[last + 2].uv, c.lastUV, "last tile's uv", last);
}

// In the first row 100 by 50 over tiles of 40 by 20 needs 3 by 3. The last column is 100 - 80 = 20
// wide and the last row 50 - 40 = 10 high, so the final corner has u = 20/40 = 0.5 and v = 1 -
// 10/20 = 0.5. At scale 2 the same rectangle takes 2 by 2 tiles, ending at u = 20/80 = 0.25 and v
// = 1 - 10/40 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledImageTest,
    ::testing::Values(TileCase{"partial_tiles_are_cut_in_shape_and_uv",
                               {100, 50},
                               [] { return Sprite::FromTexture(Picture(40, 20)); },
                               1.0f,
                               9,
                               {20, 10},
                               {0.5f, 0.5f}},
                      TileCase{"the_canvas_scale_sizes_the_tiles",
                               {100, 50},
                               [] { return Sprite::FromTexture(Picture(40, 20)); },
                               2.0f,
                               4,
                               {20, 10},
                               {0.25f, 0.75f}},
                      TileCase{"an_exact_fit_leaves_no_slivers",
                               {80, 40},
                               [] { return Sprite::FromTexture(Picture(40, 20)); },
                               1.0f,
                               4,
                               {40, 20},
                               {1, 0}},
                      TileCase{"a_sheet_sprite_repeats_its_own_part",
                               {48, 16},
                               [] {
                                   // Repeats stay inside the sprite's part of the texture. Across
                                   // 48 one tile of 32 fits and the second is cut to 16, so its u
                                   // ends at (16 + 16)/64 = 0.5; its full height leaves v at 8/32
                                   // = 0.25.
                                   return Sprite::FromTexture(Picture(64, 32), {16, 8, 32, 16});
                               },
                               1.0f,
                               2,
                               {16, 16},
                               {0.5f, 0.25f}}));

// One-pixel tiles would need 1080 * 1920 = 2,073,600 quads here. The cap limits the count, yet the
// tiles must still reach the far edges.
TEST_F(ImageDrawTest, ATinyTileOverALargeRectangleIsCapped) {
    auto* image = WithImage(UITest::MakeRect("Tiled", nullptr, {0, 0, 1080, 1920}),
                            Sprite::FromTexture(Picture(1, 1)), Image::Type::Tiled);
    DrawContext ctx;
    ctx.rect = {0, 0, 1080, 1920};
    DrawList list;
    image->PopulateDrawList(list, ctx);
    const auto& v = list.vertices();
    // Guards the calls below, which read the last vertices.
    ASSERT_FALSE(v.empty());
    EXPECT_LE(v.size() / 4, static_cast<std::size_t>(Image::MAX_TILES));
    // The last vertex is the last quad's upper-left corner and the one before it the upper-right,
    // so together they give the top and right edges.
    EXPECT_NEAR(v.back().position.y, 1920.0f, 1e-2f) << "still covers the whole rectangle";
    EXPECT_NEAR(v[v.size() - 2].position.x, 1080.0f, 1e-2f);
}

// ---- nine slices on screens of three sizes

struct SliceCase {
    // The expected cuts are in screen pixels while size is in canvas units, so a row depends on
    // the scale, screenWidth / 1080.
    const char* name;
    int screenWidth;  // the canvas scales with the screen's width from 1080
    Vector2 size;     // canvas units
    Sprite::Border border;
    bool fillCenter;
    float xs[4];  // the cuts on screen, from the rectangle's left and bottom
    float ys[4];
    // Six for each cell that is drawn: 9 * 6 = 54 for the full grid, 48 without the centre, and 36
    // when the middle column has no width and its three cells drop out.
    std::size_t indices;
};

void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.name;
}

class SlicedImageTest : public UITest::UIFixture,
                        public ::testing::WithParamInterface<SliceCase> {};

// Goes through a real canvas and its scaler, so that the screen's width decides the size of the
// borders.
TEST_P(SlicedImageTest, CornersKeepTheirPixelSize) {
    const SliceCase& c = GetParam();
    // Set before the layout, which takes the scale from it. Multiplying first keeps the 9:16 shape
    // exact in integers: 540 gives 960, 1080 gives 1920 and 2160 gives 3840.
    Engine::Screen::SetResolution(c.screenWidth, c.screenWidth * 16 / 9);
    GameObject* canvas = UITest::MakeCanvas("Canvas");
    canvas->AddComponent<Engine::UI::CanvasScaler>();
    auto* g = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Panel", canvas);
    g->transformAs<Engine::UI::RectTransform>()->SetSizeDelta(c.size);
    auto* image =
        WithImage(g, Sprite::FromTexture(Picture(32, 32), {}, c.border), Image::Type::Sliced);
    image->SetFillCenter(c.fillCenter);
    auto& ui = Engine::UI::UISystem::Instance();
    // The rectangles must be laid out before the list is built from them.
    ui.LayoutNow();
    DrawList list;
    ui.BuildDrawList(list, 1.0f);
    const auto& v = list.vertices();
    ASSERT_EQ(v.size(), 16u) << "a four by four grid";
    EXPECT_EQ(list.indices().size(), c.indices);
    // The panel's place on screen varies with the resolution, so the cuts are measured from the
    // grid's lower-left vertex.
    const Vector2 origin = v[0].position;
    // The 32 is the picture's side in pixels. These uvs depend on the border alone: neither the
    // screen's scale nor a shrunken border moves them. With B, u is 0, 0.25, 0.75, 1 and v is 1,
    // 0.875, 0.375, 0.
    const float us[4] = {0, c.border.left / 32, 1 - c.border.right / 32, 1};
    const float vs[4] = {1, 1 - c.border.bottom / 32, c.border.top / 32, 0};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            // Vertices go row by row from the bottom, left to right within a row, and neighbouring
            // cells share them.
            const std::size_t k = static_cast<std::size_t>(j * 4 + i);
            ExpectNear(v[k].position - origin, {c.xs[i], c.ys[j]}, "cut", k);
            ExpectNear(v[k].uv, {us[i], vs[j]}, "uv", k);
        }
    }
}

// In the order left, bottom, right, top: the y cuts of the plain phone row are 4 from the bottom
// and 100 - 12 = 88.
const Sprite::Border B{8, 4, 8, 12};

// On the tablet the scale is 2, so a left border of 8 becomes 16 and the right cut is 400 - 16 =
// 384. Where the width is less than both side borders they shrink by one factor: 6 and 2 in a
// width of 4 are halved to 3 and 1, so both inner cuts fall at 3. The top and bottom borders fit
// and keep their size.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlicedImageTest,
    ::testing::Values(
        SliceCase{"small_phone", 540, {200, 100}, B, true, {0, 4, 96, 100}, {0, 2, 44, 50}, 54},
        SliceCase{"phone", 1080, {200, 100}, B, true, {0, 8, 192, 200}, {0, 4, 88, 100}, 54},
        SliceCase{"tablet", 2160, {200, 100}, B, true, {0, 16, 384, 400}, {0, 8, 176, 200}, 54},
        SliceCase{"a_larger_rectangle_keeps_the_corners",
                  1080,
                  {600, 300},
                  B,
                  true,
                  {0, 8, 592, 600},
                  {0, 4, 288, 300},
                  54},
        SliceCase{"narrower_than_its_borders_they_shrink_alike",
                  1080,
                  {8, 100},
                  B,
                  true,
                  {0, 4, 4, 8},
                  {0, 4, 88, 100},
                  36},
        SliceCase{"uneven_borders_shrink_in_proportion",
                  1080,
                  {4, 100},
                  {6, 4, 2, 12},
                  true,
                  {0, 3, 3, 4},
                  {0, 4, 88, 100},
                  36},
        SliceCase{"without_its_centre",
                  1080,
                  {200, 100},
                  B,
                  false,
                  {0, 8, 192, 200},
                  {0, 4, 88, 100},
                  48}));

// ---- the whole list

TEST_F(ImageDrawTest, TheListFollowsDrawingOrderAlphaAndOpacity) {
    // The front canvas is made first but has the higher order, so the result can't come from the
    // order of creation.
    GameObject* front = UITest::MakeCanvas("Front", 1);
    GameObject* back = UITest::MakeCanvas("Back", 0);
    UITest::MakeRect("Solid", back, {0, 0, 10, 10})->AddComponent<Image>();
    GameObject* faded = UITest::MakeRect("Faded", front, {20, 0, 10, 10});
    // Leaves the image's own colour alone; the group's 0.5 shows up in the vertex alpha and makes
    // the command not opaque.
    faded->AddComponent<Engine::UI::CanvasGroup>()->SetAlpha(0.5f);
    faded->AddComponent<Image>();
    GameObject* hidden = UITest::MakeRect("Hidden", front, {40, 0, 10, 10});
    // At alpha 0 the image is expected to add no command and no vertices at all.
    hidden->AddComponent<Engine::UI::CanvasGroup>()->SetAlpha(0.0f);
    hidden->AddComponent<Image>();
    auto* late = UITest::MakeRect("DisabledLate", front, {60, 0, 10, 10})->AddComponent<Image>();
    auto& ui = Engine::UI::UISystem::Instance();
    ui.LayoutNow();
    late->SetEnabled(false);  // after the layout: still an item, no longer drawn
    DrawList list;
    list.AddQuad(nullptr, {{}, {}, {}, {}}, {{}, {}, {}, {}}, Color::white());  // left from before
    ui.BuildDrawList(list, 2.0f);
    // Solid and Faded remain; Hidden and DisabledLate are left out.
    ASSERT_EQ(list.commands().size(), 2u);
    EXPECT_TRUE(list.commands()[0].opaque);
    EXPECT_FALSE(list.commands()[1].opaque);
    // Two quads of four vertices, so index 0 starts the back canvas's quad and index 4 the front
    // one's. The stale quad would have made it twelve.
    ASSERT_EQ(list.vertices().size(), 8u) << "the list was cleared first";
    EXPECT_FLOAT_EQ(list.vertices()[0].position.x, 0.0f) << "the lower canvas first";
    EXPECT_FLOAT_EQ(list.vertices()[4].position.x, 20.0f);
    EXPECT_FLOAT_EQ(list.vertices()[4].color.a, 0.5f);
}

}  // namespace
