/*
 * Checks where layout groups put their children, how label markup is split into styled runs, and
 * how fill and alpha values are clamped. The two parameterised suites work from tables: a row
 * supplies the input, one layout pass or one parse follows, and the outcome is compared item by
 * item with the expected list. Layout expectations are screen pixels with y growing upwards, so a
 * column starts at its highest y and counts down. The remaining tests set properties on a single
 * component and read back derived values.
 */
#include "UITestSupport.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>

using Engine::Color;
using Engine::Rect;
using Engine::UI::HorizontalLayoutGroup;
using Engine::UI::HorizontalOrVerticalLayoutGroup;
using Engine::UI::RectOffset;
using Engine::UI::RectTransform;
using Engine::UI::TextAnchor;
using Engine::UI::VerticalLayoutGroup;

using UITest::MakeButton;
using UITest::MakeCanvas;
using UITest::MakeRect;

namespace {

class UIValuesTest : public UITest::UIFixture {};

// Allows a thousandth of a pixel, since positions come out of float arithmetic. The index tells
// which active child was off.
void ExpectRect(const Rect& actual, const Rect& expected, int index) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "child " << index << " " << actual;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "child " << index << " " << actual;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << "child " << index << " " << actual;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << "child " << index << " " << actual;
}

struct LayoutCase {
    const char* name;
    bool vertical;
    Engine::Vector2 groupSize;  // centred on the screen
    // Left comes first and bottom last: {20, 0, 0, 10} moves a lower-left line from the group's
    // corner (240, 860) to (260, 870).
    RectOffset padding;
    // Lies between neighbours, not before the first or after the last. Three children of height 50
    // with spacing 5 make a line of 160, which centred on y = 960 has its top at 1040 and its
    // first child at y = 990.
    float spacing;
    TextAnchor alignment;
    // Control lets the group set a child's size; expand shares out the spare room. In the 600-high
    // group with padding 10 and spacing 5, expanding the height gives slots of (580 - 10) / 3 =
    // 190. With control on too, the children become 190 high. With control off they stay 50 high
    // at the top of their slots, 195 apart: 1200, 1005, 810.
    bool controlWidth, controlHeight, expandWidth, expandHeight;
    // Otherwise the index, 0 to 2, of the child switched off. The others close up: with child 1
    // hidden and no spacing they sit at y = 1210 and 1160, and expected has two entries.
    int hiddenChild;             // -1: all three children active
    std::vector<Rect> expected;  // screen pixels, active children in order
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of LayoutCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutGroupTest : public UITest::UIFixture,
                        public ::testing::WithParamInterface<LayoutCase> {};

// Three children of 100 x 50 in a group centred on the 1080 x 1920 screen.
TEST_P(LayoutGroupTest, ChildrenArePlacedOneAfterTheOther) {
    const LayoutCase& c = GetParam();
    auto* canvas = MakeCanvas("Canvas");
    auto* group = Engine::GameObject::CreateWithTransform<RectTransform>("Group", canvas);
    group->transformAs<RectTransform>()->SetSizeDelta(c.groupSize);
    // The conditional operator finds no common type for the two group pointers, so one branch is
    // cast to the shared base and the other converts to it.
    HorizontalOrVerticalLayoutGroup* layout = c.vertical
                                                  ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                                                        group->AddComponent<VerticalLayoutGroup>())
                                                  : group->AddComponent<HorizontalLayoutGroup>();
    layout->SetPadding(c.padding);
    layout->SetSpacing(c.spacing);
    layout->SetChildAlignment(c.alignment);
    layout->SetChildControlSize(c.controlWidth, c.controlHeight);
    layout->SetChildForceExpand(c.expandWidth, c.expandHeight);
    std::vector<RectTransform*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = Engine::GameObject::CreateWithTransform<RectTransform>(
            "Child" + std::to_string(i), group);
        child->transformAs<RectTransform>()->SetSizeDelta({100, 50});
        // The hidden child is created and parented like the others, so the group has to pass over
        // it by itself. Leaving it out of the list keeps the indices in step with c.expected.
        if (i == c.hiddenChild) {
            child->SetActive(false);
        } else {
            children.push_back(child->transformAs<RectTransform>());
        }
    }
    // layoutRect() gives what the layout pass worked out, so the pass has to run after the last
    // setting and before the comparison.
    Engine::UI::UISystem::Instance().LayoutNow();
    // Stops on a mismatch, because the loop below indexes c.expected by the children's count.
    ASSERT_EQ(children.size(), c.expected.size());
    for (std::size_t i = 0; i < children.size(); ++i)
        ExpectRect(children[i]->layoutRect(), c.expected[i], static_cast<int>(i));
}

// The vertical group's rectangle is (340, 660) to (740, 1260); the horizontal one's (240, 860) to
// (840, 1060).
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutGroupTest,
    ::testing::Values(
        LayoutCase{.name = "own_sizes_from_the_upper_left",
                   .vertical = true,
                   .groupSize = {400, 600},
                   .padding = {10, 10, 10, 10},
                   .spacing = 5,
                   .alignment = TextAnchor::UpperLeft,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = false,
                   .hiddenChild = -1,
                   .expected = {{350, 1200, 100, 50}, {350, 1145, 100, 50}, {350, 1090, 100, 50}}},
        LayoutCase{.name = "the_line_centred",
                   .vertical = true,
                   .groupSize = {400, 600},
                   .padding = {10, 10, 10, 10},
                   .spacing = 5,
                   .alignment = TextAnchor::MiddleCenter,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = false,
                   .hiddenChild = -1,
                   .expected = {{490, 990, 100, 50}, {490, 935, 100, 50}, {490, 880, 100, 50}}},
        LayoutCase{.name = "sized_and_expanded",
                   .vertical = true,
                   .groupSize = {400, 600},
                   .padding = {10, 10, 10, 10},
                   .spacing = 5,
                   .alignment = TextAnchor::UpperLeft,
                   .controlWidth = true,
                   .controlHeight = true,
                   .expandWidth = true,
                   .expandHeight = true,
                   .hiddenChild = -1,
                   .expected = {{350, 1060, 380, 190}, {350, 865, 380, 190}, {350, 670, 380, 190}}},
        LayoutCase{.name = "expanded_slots_keep_their_size",
                   .vertical = true,
                   .groupSize = {400, 600},
                   .padding = {10, 10, 10, 10},
                   .spacing = 5,
                   .alignment = TextAnchor::UpperLeft,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = true,
                   .hiddenChild = -1,
                   .expected = {{350, 1200, 100, 50}, {350, 1005, 100, 50}, {350, 810, 100, 50}}},
        LayoutCase{.name = "an_inactive_child_takes_no_place",
                   .vertical = true,
                   .groupSize = {400, 600},
                   .padding = {0, 0, 0, 0},
                   .spacing = 0,
                   .alignment = TextAnchor::UpperRight,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = false,
                   .hiddenChild = 1,
                   .expected = {{640, 1210, 100, 50}, {640, 1160, 100, 50}}},
        LayoutCase{.name = "across",
                   .vertical = false,
                   .groupSize = {600, 200},
                   .padding = {0, 0, 0, 0},
                   .spacing = 10,
                   .alignment = TextAnchor::UpperLeft,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = false,
                   .hiddenChild = -1,
                   .expected = {{240, 1010, 100, 50}, {350, 1010, 100, 50}, {460, 1010, 100, 50}}},
        LayoutCase{.name = "across_at_the_bottom",
                   .vertical = false,
                   .groupSize = {600, 200},
                   .padding = {20, 0, 0, 10},
                   .spacing = 0,
                   .alignment = TextAnchor::LowerLeft,
                   .controlWidth = false,
                   .controlHeight = false,
                   .expandWidth = false,
                   .expandHeight = false,
                   .hiddenChild = -1,
                   .expected = {{260, 870, 100, 50}, {360, 870, 100, 50}, {460, 870, 100, 50}}}));

// ---- rich text

struct RunCase {
    const char* name;
    const char* text;
    // Each run's text, bold, italic, colour and size.
    struct Run {
        // The defaults let a row name just what differs from plain text: {"Hi", true} is bold,
        // without italics, colour or size. It must stay non-explicit, as the rows build runs from
        // bare braces.
        Run(const char* t, bool b = false, bool i = false, std::optional<Color> c = {},
            std::optional<int> s = {})
            : text(t), bold(b), italic(i), color(c), size(s) {}
        const char* text;
        bool bold;
        bool italic;
        // Empty when no tag gave a colour, which is different from black or transparent.
        std::optional<Color> color;
        std::optional<int> size;
    };
    // In reading order. Neighbouring text of one style is a single entry, so markup kept as text
    // does not split a run.
    std::vector<Run> runs;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no UIFixture: the parser is called directly on a string, without game objects or a screen.
class RichTextTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RichTextTest, MarkupBecomesRuns) {
    const RunCase& c = GetParam();
    const auto runs = Engine::UI::ParseRichText(c.text);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].text, c.runs[i].text);
        EXPECT_EQ(runs[i].bold, c.runs[i].bold);
        EXPECT_EQ(runs[i].italic, c.runs[i].italic);
        EXPECT_EQ(runs[i].color, c.runs[i].color);
        EXPECT_EQ(runs[i].size, c.runs[i].size);
    }
}

// A run's style comes from the tags open around it: in the nested row closing the italics leaves
// the colour, so b is red but upright. A tag left open holds to the end. A close that does not
// match the open tag is kept as text, and so is a tag with an unknown value, together with its
// close. In the hex row the last two digits are alpha: hex 80 is 128, hence 128 / 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RunCase{"plain", "Hello", {{"Hello"}}},
        RunCase{"bold_then_plain", "<b>Hi</b> there", {{"Hi", true}, {" there"}}},
        RunCase{"nested",
                "<color=red><i>a</i>b</color>",
                {{"a", false, true, Color(1, 0, 0, 1)}, {"b", false, false, Color(1, 0, 0, 1)}}},
        RunCase{"hex_colour_with_alpha",
                "<color=#00FF0080>g</color>",
                {{"g", false, false, Color(0, 1, 0, 128.0f / 255.0f)}}},
        RunCase{"size", "<size=40>big</size>", {{"big", false, false, std::nullopt, 40}}},
        RunCase{"left_open", "a<b>b", {{"a"}, {"b", true}}},
        RunCase{"a_stray_close_is_text", "x</b>y", {{"x</b>y"}}},
        RunCase{"a_mismatched_close_is_text", "<i>a</b>", {{"a</b>", false, true}}},
        RunCase{"an_unknown_value_is_text",
                "<color=nonsense>a</color>",
                {{"<color=nonsense>a</color>"}}},
        RunCase{"angle_brackets_alone", "1 < 2 > 0", {{"1 < 2 > 0"}}}));

// The label derives the shown text from the flag, so turning markup off after SetText brings the
// tags back, and the whole string then forms one run.
TEST_F(UIValuesTest, TextShowsItsMarkupOnlyWhenRichTextIsOff) {
    auto* g = Engine::GameObject::CreateWithTransform<RectTransform>("Label");
    auto* text = g->AddComponent<Engine::UI::Text>();
    text->SetText("<b>Level</b> 3");
    EXPECT_EQ(text->plainText(), "Level 3");
    text->SetSupportRichText(false);
    EXPECT_EQ(text->plainText(), "<b>Level</b> 3");
    ASSERT_EQ(text->runs().size(), 1u);
}

// The label's own style reaches every run, markup or not, and markup only adds to it.
TEST_F(UIValuesTest, TheLabelsFontStyleMarksEveryRun) {
    using Engine::UI::FontStyle;
    auto* g = Engine::GameObject::CreateWithTransform<RectTransform>("Title");
    auto* text = g->AddComponent<Engine::UI::Text>();
    text->SetText("Case <i>closed</i>");
    // Comes after SetText, so the runs have to follow the current style and not the one in force
    // when the text was given.
    text->SetFontStyle(FontStyle::Bold);
    auto runs = text->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].bold && !runs[0].italic);
    EXPECT_TRUE(runs[1].bold && runs[1].italic);

    text->SetSupportRichText(false);
    runs = text->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].bold);
    text->SetFontStyle(FontStyle::Normal);
    EXPECT_FALSE(text->runs()[0].bold);
}

TEST_F(UIValuesTest, FillAndAlphaStayInRange) {
    auto* g = Engine::GameObject::CreateWithTransform<RectTransform>("Bar");
    auto* image = g->AddComponent<Engine::UI::Image>();
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
    auto* group = g->AddComponent<Engine::UI::CanvasGroup>();
    group->SetAlpha(2.0f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

}  // namespace
