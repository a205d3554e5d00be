/*
 * Checks where the layout components put their children and how they size them: a grid, a
 * horizontal line driven by layout elements, and a fitter that sizes an object to its content.
 * Tests build a small tree under one canvas, set the components up, call Layout to run a pass
 * without stepping a frame, and compare the rectangles in screen pixels. Places follow from the
 * 1080 x 1920 screen, whose centre is (540, 960), with y going up. The last test reads such fields
 * from a prefab.
 */
#include "UITestSupport.h"

#include "platform/engine/Templates.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Rect;
using Engine::Vector2;
using Engine::UI::ContentSizeFitter;
using Engine::UI::GridLayoutGroup;
using Engine::UI::HorizontalLayoutGroup;
using Engine::UI::LayoutElement;
using Engine::UI::RectOffset;
using Engine::UI::RectTransform;
using Engine::UI::Text;
using Engine::UI::TextAnchor;
using Engine::UI::VerticalLayoutGroup;

namespace {

using Corner = GridLayoutGroup::Corner;
using Axis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;

class LayoutFixture : public UITest::UIFixture {
protected:
    void SetUp() override {
        UITest::UIFixture::SetUp();
        m_canvas = UITest::MakeCanvas("Canvas");
    }
    // A rectangle of that size centred on the 1080 x 1920 screen.
    GameObject* MakeGroup(const Vector2& size) {
        // No anchors are set, so the rect keeps the default centre ones and its size delta is its
        // size: 640 x 640 spans 540 - 320 = 220 to 860 across and 960 - 320 = 640 to 1280 up.
        auto* g = GameObject::CreateWithTransform<RectTransform>("Group", m_canvas);
        g->transformAs<RectTransform>()->SetSizeDelta(size);
        return g;
    }
    // Children come back in the order they were added, the order a layout group places them in.
    // Their size is a parameter so that a test can tell a size set by the group from one left
    // alone. The pointers do not own the children, which belong to the tree.
    static std::vector<RectTransform*> MakeChildren(GameObject* parent, int n,
                                                    const Vector2& size = {50, 50}) {
        std::vector<RectTransform*> out;
        for (int i = 0; i < n; ++i) {
            auto* c =
                GameObject::CreateWithTransform<RectTransform>("Cell" + std::to_string(i), parent);
            c->transformAs<RectTransform>()->SetSizeDelta(size);
            out.push_back(c->transformAs<RectTransform>());
        }
        return out;
    }
    // Runs the layout at once, so the rectangles are up to date without a host step.
    static void Layout() { Engine::UI::UISystem::Instance().LayoutNow(); }

    GameObject* m_canvas = nullptr;
};

// ---- grid

struct GridCase {
    const char* name;
    Vector2 groupSize;  // centred on the screen
    // Left comes first and bottom last: {30, 0, 0, 50} moves a lower-left table from (140, 560) to
    // (170, 610).
    RectOffset padding;
    // Moves the whole table within the room left over. It shows in the 800-wide groups; at 640 the
    // nine cells and their gaps fill the group, 3 * 200 + 2 * 20 = 640.
    TextAnchor alignment;
    // Where the first child goes. From the lower right the children run left and then up: (660,
    // 640), (440, 640), (220, 640), then (660, 860).
    Corner corner;
    // Which way a line fills before the next begins: horizontal fills a row first, vertical a
    // column, as in (660, 1080), (660, 860), (660, 640).
    Axis axis;
    // Flexible takes as many columns as fit: in 700, three need 3 * 200 + 2 * 20 = 640 and a
    // fourth would need 860.
    Constraint constraint;
    // Columns under FixedColumnCount, rows under FixedRowCount. The flexible case passes 0, as its
    // columns come from the width.
    int count;
    // Lower-left corners of the nine 200 x 200 cells, in screen pixels, in child order.
    std::vector<Vector2> expected;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class GridTest : public LayoutFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, NineCellsLandInTheirPlaces) {
    const GridCase& c = GetParam();
    GameObject* group = MakeGroup(c.groupSize);
    auto* grid = group->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({200, 200});
    grid->SetSpacing({20, 20});
    grid->SetPadding(c.padding);
    grid->SetChildAlignment(c.alignment);
    grid->SetStartCorner(c.corner);
    grid->SetStartAxis(c.axis);
    grid->SetConstraint(c.constraint);
    grid->SetConstraintCount(c.count);
    // Made 50 x 50, so the 200 x 200 checked below has to come from the grid's cell size.
    const std::vector<RectTransform*> cells = MakeChildren(group, 9);
    Layout();
    ASSERT_EQ(cells.size(), c.expected.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Rect r = cells[i]->layoutRect();
        EXPECT_NEAR(r.x, c.expected[i].x, 1e-3) << "cell " << i;
        EXPECT_NEAR(r.y, c.expected[i].y, 1e-3) << "cell " << i;
        EXPECT_NEAR(r.width, 200, 1e-3) << "cell " << i;
        EXPECT_NEAR(r.height, 200, 1e-3) << "cell " << i;
    }
}

// A 640 x 640 group spans (220, 640) to (860, 1280): columns at x 220, 440,
// 660 and rows at y 1080 (top), 860, 640.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridTest,
    ::testing::Values(
        GridCase{"rows_from_the_upper_left",
                 {640, 640},
                 {},
                 TextAnchor::UpperLeft,
                 Corner::UpperLeft,
                 Axis::Horizontal,
                 Constraint::FixedColumnCount,
                 3,
                 {{220, 1080},
                  {440, 1080},
                  {660, 1080},
                  {220, 860},
                  {440, 860},
                  {660, 860},
                  {220, 640},
                  {440, 640},
                  {660, 640}}},
        GridCase{"rows_from_the_lower_right",
                 {640, 640},
                 {},
                 TextAnchor::UpperLeft,
                 Corner::LowerRight,
                 Axis::Horizontal,
                 Constraint::FixedColumnCount,
                 3,
                 {{660, 640},
                  {440, 640},
                  {220, 640},
                  {660, 860},
                  {440, 860},
                  {220, 860},
                  {660, 1080},
                  {440, 1080},
                  {220, 1080}}},
        GridCase{"columns_from_the_upper_right",
                 {640, 640},
                 {},
                 TextAnchor::UpperLeft,
                 Corner::UpperRight,
                 Axis::Vertical,
                 Constraint::FixedRowCount,
                 3,
                 {{660, 1080},
                  {660, 860},
                  {660, 640},
                  {440, 1080},
                  {440, 860},
                  {440, 640},
                  {220, 1080},
                  {220, 860},
                  {220, 640}}},
        // 800 x 800 spans (140, 560) to (940, 1360): the table sits 80 in from each edge.
        GridCase{"centred_in_a_larger_group",
                 {800, 800},
                 {},
                 TextAnchor::MiddleCenter,
                 Corner::UpperLeft,
                 Axis::Horizontal,
                 Constraint::FixedColumnCount,
                 3,
                 {{220, 1080},
                  {440, 1080},
                  {660, 1080},
                  {220, 860},
                  {440, 860},
                  {660, 860},
                  {220, 640},
                  {440, 640},
                  {660, 640}}},
        GridCase{"padding_from_the_lower_left",
                 {800, 800},
                 {30, 0, 0, 50},
                 TextAnchor::LowerLeft,
                 Corner::UpperLeft,
                 Axis::Horizontal,
                 Constraint::FixedColumnCount,
                 3,
                 {{170, 1050},
                  {390, 1050},
                  {610, 1050},
                  {170, 830},
                  {390, 830},
                  {610, 830},
                  {170, 610},
                  {390, 610},
                  {610, 610}}},
        // 700 wide holds three columns of 200 with 20 between, not four.
        GridCase{"flexible_fits_three_across",
                 {700, 640},
                 {},
                 TextAnchor::UpperLeft,
                 Corner::UpperLeft,
                 Axis::Horizontal,
                 Constraint::Flexible,
                 0,
                 {{190, 1080},
                  {410, 1080},
                  {630, 1080},
                  {190, 860},
                  {410, 860},
                  {630, 860},
                  {190, 640},
                  {410, 640},
                  {630, 640}}}));

// A count below one would divide by zero or loop: it reads as one, said once.
TEST_F(LayoutFixture, AGridCountBelowOneLaysOneLineAndSaysSoOnce) {
    for (int count : {0, -4}) {
        // A new capture for each count, so the lines of one round are not added to the next.
        Platform::LogCapture log;
        GameObject* group = MakeGroup({640, 640});
        auto* grid = group->AddComponent<GridLayoutGroup>();
        grid->SetCellSize({100, 100});
        grid->SetConstraint(Constraint::FixedColumnCount);
        grid->SetConstraintCount(count);
        const std::vector<RectTransform*> cells = MakeChildren(group, 3);
        Layout();
        Layout();
        // One column: x stays at the group's left edge, 540 - 320 = 220.
        for (RectTransform* c : cells)
            EXPECT_NEAR(c->layoutRect().x, 220, 1e-3) << count;
        // The third cell's lower edge, three cells of 100 below the top at 1280, with no spacing
        // set.
        EXPECT_NEAR(cells[2]->layoutRect().y, 1280 - 300, 1e-3) << count;
        int lines = 0;
        for (const auto& line : log.Lines())
            lines += line.message.find("constraint count") != std::string::npos;
        EXPECT_EQ(lines, 1) << count;
        GameObject::DestroyImmediate(group);
    }
}

TEST_F(LayoutFixture, AGridSkipsAChildThatIgnoresLayoutAndInactiveOnes) {
    GameObject* group = MakeGroup({640, 640});
    auto* grid = group->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({200, 200});
    grid->SetSpacing({20, 20});
    grid->SetConstraint(Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    // A size unlike the cell's, so a child the grid left alone can be told: centred, 30 x 40 has
    // its corner at (540 - 15, 960 - 20) = (525, 940).
    std::vector<RectTransform*> cells = MakeChildren(group, 4, {30, 40});
    cells[0]->gameObject().AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    cells[1]->gameObject().SetActive(false);
    Layout();
    // Left where it was: centred in the group at its own size.
    EXPECT_EQ(cells[0]->layoutRect(), Rect(525, 940, 30, 40));
    // The two skipped children leave no hole: the third and fourth take the first and second
    // places of the top row.
    EXPECT_EQ(cells[2]->layoutRect(), Rect(220, 1080, 200, 200));
    EXPECT_EQ(cells[3]->layoutRect(), Rect(440, 1080, 200, 200));
}

// ---- layout elements in lines

struct LineCase {
    const char* name;
    // Spacing included: two children in 600 have 590 to share, as the gap takes 10.
    float groupWidth;
    bool expand;
    // Per child: least, preferred and flexible width (negative: not set).
    std::vector<Vector2> minPreferred;
    std::vector<float> flexible;
    std::vector<float> expectedWidths;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineTest : public LayoutFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, ControlledChildrenTakeTheirLayoutSizes) {
    const LineCase& c = GetParam();
    GameObject* group = MakeGroup({c.groupWidth, 100});
    auto* line = group->AddComponent<HorizontalLayoutGroup>();
    line->SetSpacing(10);
    // The group takes over the width and leaves the height to the child.
    line->SetChildControlSize(true, false);
    line->SetChildForceExpand(c.expand, false);
    const int n = static_cast<int>(c.minPreferred.size());
    // No case expects a width of 999, so a child whose width was not controlled would fail; the
    // height of 50 must survive.
    std::vector<RectTransform*> children = MakeChildren(group, n, {999, 50});
    for (int i = 0; i < n; ++i) {
        auto* e = children[static_cast<std::size_t>(i)]->gameObject().AddComponent<LayoutElement>();
        e->SetMinSize(c.minPreferred[static_cast<std::size_t>(i)].x, -1);
        e->SetPreferredSize(c.minPreferred[static_cast<std::size_t>(i)].y, -1);
        e->SetFlexibleSize(c.flexible[static_cast<std::size_t>(i)], -1);
    }
    Layout();
    // Left edge of the centred group. Each next child starts after the one before and the spacing
    // of 10, so 100 and 200 in 600 sit at 240 and 350, and the spare room stays at the right end.
    float x = 540 - c.groupWidth / 2;
    for (int i = 0; i < n; ++i) {
        const Rect r = children[static_cast<std::size_t>(i)]->layoutRect();
        EXPECT_NEAR(r.width, c.expectedWidths[static_cast<std::size_t>(i)], 1e-3) << "child " << i;
        EXPECT_NEAR(r.x, x, 1e-3) << "child " << i;
        EXPECT_NEAR(r.height, 50, 1e-3) << "child " << i << ": height is not controlled";
        x += r.width + 10;
    }
}

// Expansion adds 290 / 2 = 145 to each: 245 and 345. In the short line, 200 lies (200 - 100) /
// (300 - 100) = 0.5 of the way from least to preferred, so the widths are 50 + 0.5 * 50 = 75 and
// 50 + 0.5 * 150 = 125.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineTest,
    ::testing::Values(
        LineCase{"preferred_widths", 600, false, {{0, 100}, {0, 200}}, {-1, -1}, {100, 200}},
        // 600 - 10 - 300 = 290 spare, shared 1 : 1 by force-expand.
        LineCase{
            "spare_shared_by_expansion", 600, true, {{0, 100}, {0, 200}}, {-1, -1}, {245, 345}},
        // 290 spare, all to the one flexible child.
        LineCase{"spare_to_the_flexible", 600, false, {{0, 100}, {0, 200}}, {0, 2}, {100, 490}},
        // 210 wide: 200 of room for 300 preferred, 100 least: halfway between.
        LineCase{"short_line_shrinks_towards_least",
                 210,
                 false,
                 {{50, 100}, {50, 200}},
                 {-1, -1},
                 {75, 125}}));

// ---- content size fitter

TEST_F(LayoutFixture, AFittedLabelGrowsWithItsText) {
    // Starts at 10 x 10, too small for the shortest text, so the size checked has to come from the
    // fitter.
    auto* label = UITest::MakeRect("Label", m_canvas, Rect(100, 100, 10, 10));
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(24);
    auto* fitter = label->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* rt = label->transformAs<RectTransform>();
    float lastWidth = 0.0f, lastHeight = 0.0f;
    for (const char* s : {"Go", "Go, go", "Go, go, officer"}) {
        text->SetText(s);
        Layout();
        const Rect r = rt->layoutRect();
        EXPECT_GT(r.width, lastWidth) << s;
        EXPECT_NEAR(r.width, text->preferredWidth(), 1e-3) << s;
        EXPECT_NEAR(r.height, text->preferredHeight(), 1e-3) << s;
        EXPECT_EQ(r.min(), Vector2(100, 100)) << s << ": grows from its pivot";
        lastWidth = r.width;
        lastHeight = r.height;
    }
    // lastHeight still holds one line, so two lines must be well above it; 1.5 leaves room for a
    // height that is not exactly doubled.
    text->SetText("Go, go, officer\nand again");
    Layout();
    EXPECT_GT(rt->layoutRect().height, lastHeight * 1.5f);

    // Unconstrained leaves the size as set.
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
    // Set after the fit is switched off, as the next layout would otherwise put the text's height
    // over the 33.
    rt->SetSizeDelta({rt->sizeDelta().x, 33});
    Layout();
    EXPECT_NEAR(rt->layoutRect().height, 33, 1e-3);
}

TEST_F(LayoutFixture, AFittedStretchedRectKeepsItsAnchors) {
    // Stretched across the 1080-wide canvas, it still ends up at the preferred width.
    auto* box = GameObject::CreateWithTransform<RectTransform>("Box", m_canvas);
    auto* rt = box->transformAs<RectTransform>();
    // The anchors alone span 1080, which is 780 more than the width wanted, so the fitter has to
    // make up the difference without moving them.
    rt->SetAnchorMin({0, 0.5f});
    rt->SetAnchorMax({1, 0.5f});
    box->AddComponent<LayoutElement>()->SetPreferredSize(300, 40);
    auto* fitter = box->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    // Each axis has its own mode: the height must be the least 25 and not the preferred 40.
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::MinSize);
    box->GetComponent<LayoutElement>()->SetMinSize(-1, 25);
    Layout();
    EXPECT_NEAR(rt->layoutRect().width, 300, 1e-3);
    EXPECT_NEAR(rt->layoutRect().height, 25, 1e-3);
    EXPECT_EQ(rt->anchorMax(), Vector2(1, 0.5f));
}

TEST_F(LayoutFixture, AFittedGroupGrowsWithItsChildren) {
    GameObject* group = MakeGroup({10, 10});
    auto* column = group->AddComponent<VerticalLayoutGroup>();
    column->SetPadding({5, 5, 10, 10});
    column->SetSpacing(4);
    column->SetChildForceExpand(false, false);
    auto* fitter = group->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    MakeChildren(group, 3, {80, 30});
    Layout();
    const Rect r = group->transformAs<RectTransform>()->layoutRect();
    EXPECT_NEAR(r.width, 90, 1e-3);
    // Top and bottom padding 10 + 10, three children of 30, two gaps of 4: 118.
    EXPECT_NEAR(r.height, 20 + 90 + 8, 1e-3);
}

// ---- files

TEST_F(LayoutFixture, FilesSetTheGridElementAndFitterFields) {
    // Opened before the prefab is read, so a line logged while loading it fails the test in the
    // loop at the end.
    Platform::LogCapture log;
    GameObject* root = Engine::Templates::Instantiate("Prefabs/Grid");
    ASSERT_NE(root, nullptr);
    auto* grid = root->GetComponent<GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->padding().left, 10);
    EXPECT_EQ(grid->padding().top, 30);
    EXPECT_EQ(grid->cellSize(), Vector2(120, 80));
    EXPECT_EQ(grid->spacing(), Vector2(4, 6));
    EXPECT_EQ(grid->startCorner(), Corner::LowerRight);
    EXPECT_EQ(grid->startAxis(), Axis::Vertical);
    EXPECT_EQ(grid->childAlignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(grid->constraint(), Constraint::FixedRowCount);
    EXPECT_EQ(grid->constraintCount(), 2);
    auto* element = root->transform().Find("Skipped")->gameObject().GetComponent<LayoutElement>();
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->ignoreLayout());
    // Index 0 is width and 1 is height. The six values differ, so a field read into the wrong
    // place shows.
    EXPECT_EQ(element->minSize(0), 1);
    EXPECT_EQ(element->minSize(1), 2);
    EXPECT_EQ(element->preferredSize(0), 3);
    EXPECT_EQ(element->preferredSize(1), 4);
    EXPECT_EQ(element->flexibleSize(0), 5);
    EXPECT_EQ(element->flexibleSize(1), 6);
    auto* fitter = root->transform().Find("Label")->gameObject().GetComponent<ContentSizeFitter>();
    ASSERT_NE(fitter, nullptr);
    EXPECT_EQ(fitter->horizontalFit(), ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_EQ(fitter->verticalFit(), ContentSizeFitter::FitMode::MinSize);
    for (const auto& line : log.Lines())
        ADD_FAILURE() << line.message;
}

}  // namespace
