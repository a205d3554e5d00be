/*
 * Checks the store of rasterised text pieces: Get returns the kept texture for a look and text it
 * has seen, or makes one, and EndFrame ages those not drawn. The tests count textures and bytes
 * around such calls, either ending frames themselves or letting the host step the engine.
 */
#include "TextTestSupport.h"

#include "platform/text/TextTextures.h"

#include <string>

using Engine::TextLook;
using Engine::TextTextures;

namespace {

class TextTexturesTest : public TextTest::TextFixture {
protected:
    static TextLook Look(int size, bool bold = false) { return TextLook{"", size, bold, false}; }
};

TEST_F(TextTexturesTest, APieceIsRasterisedOnceWhileFramesDrawIt) {
    // Compared as a difference, so the counter need not start at zero.
    const std::uint64_t made = TextTextures::madeCount();
    const Engine::TexturePtr first = TextTextures::Get(Look(24), "Score");
    ASSERT_NE(first, nullptr);
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(TextTextures::Get(Look(24), "Score"), first);
        TextTextures::EndFrame();
    }
    EXPECT_EQ(TextTextures::madeCount(), made + 1);
    // Another size, style or text is another picture.
    EXPECT_NE(TextTextures::Get(Look(25), "Score"), first);
    EXPECT_NE(TextTextures::Get(Look(24, true), "Score"), first);
    EXPECT_NE(TextTextures::Get(Look(24), "Score!"), first);
    // One for the first picture and one each for size 25, bold and the longer text; the ten
    // repeats added none.
    EXPECT_EQ(TextTextures::madeCount(), made + 4);
}

TEST_F(TextTexturesTest, TexturesAreWhiteWithTheCoverageInAlpha) {
    const Engine::TexturePtr t = TextTextures::Get(Look(32), "Hx");
    ASSERT_NE(t, nullptr);
    int solid = 0, clear = 0;
    const auto& px = t->pixels();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(t->width()) * t->height() * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 255);
        ASSERT_EQ(px[i + 1], 255);
        ASSERT_EQ(px[i + 2], 255);
        if (px[i + 3] == 255) ++solid;
        if (px[i + 3] == 0) ++clear;
    }
    EXPECT_GT(solid, 20);
    EXPECT_GT(clear, 20);
    EXPECT_FALSE(t->opaque());
}

// Only frames that draw text count: a run of headless frames keeps them.
TEST_F(TextTexturesTest, TexturesNoDrawnFrameUsesGoAfterAFewFrames) {
    const Engine::TexturePtr kept = TextTextures::Get(Look(20), "kept");
    // A weak pointer, so the test itself does not keep the texture alive and can see it freed.
    const std::weak_ptr<const Engine::Texture> dropped = TextTextures::Get(Look(20), "dropped");
    TextTextures::EndFrame();
    for (int i = 0; i < 20; ++i)
        TextTextures::EndFrame();  // nothing drawn
    EXPECT_EQ(TextTextures::size(), 2u);
    // The size is checked before each frame ends, so the unused texture must last until the final
    // EndFrame of the loop and go with it.
    for (std::uint64_t i = 0; i < TextTextures::KEEP_FRAMES; ++i) {
        EXPECT_EQ(TextTextures::size(), 2u) << i;
        TextTextures::Get(Look(20), "kept");
        TextTextures::EndFrame();
    }
    EXPECT_EQ(TextTextures::size(), 1u);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(TextTextures::Get(Look(20), "kept"), kept);
    EXPECT_EQ(TextTextures::bytes(), kept->pixels().size());
}

// The text system ends each frame after the renderer; the engine's reset drops them all.
TEST_F(TextTexturesTest, FramesOfTheEngineEvictAndItsResetClears) {
    TextTextures::Get(Look(20), "once");
    // One step more than KEEP_FRAMES: the first just ends the frame in which "once" was drawn.
    for (std::uint64_t i = 0; i <= TextTextures::KEEP_FRAMES; ++i) {
        TextTextures::Get(Look(20), "every frame");
        host.Step();
    }
    EXPECT_EQ(TextTextures::size(), 1u);
    Engine::HeadlessHost::Reset();
    EXPECT_EQ(TextTextures::size(), 0u);
    EXPECT_EQ(TextTextures::bytes(), 0u);
}

TEST_F(TextTexturesTest, APieceWiderThanATextureMayBeIsCut) {
    const std::string word(2000, 'W');
    const Engine::TexturePtr t = TextTextures::Get(Look(40), word);
    ASSERT_NE(t, nullptr);
    EXPECT_LE(t->width(), TextTextures::MAX_SIDE);
    // The lower bound makes sure a good part of the word is still drawn.
    EXPECT_GT(t->width(), TextTextures::MAX_SIDE / 2);
}

TEST_F(TextTexturesTest, NothingToDrawGivesNoTexture) {
    EXPECT_EQ(TextTextures::Get(Look(20), ""), nullptr);
    EXPECT_EQ(TextTextures::Get(TextLook{"Fonts/NotThere", 20, false, false}, "text"), nullptr);
}

}  // namespace
