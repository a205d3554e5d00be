// Sorting layers a part of the game adds for itself: above what is listed, once, and gone
// with an engine reset as the project's list is.

#include "UITestSupport.h"

#include "platform/engine/HeadlessHost.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

namespace {

using Engine::UI::Canvas;

class SortingLayerTest : public UITest::UIFixture {};

TEST_F(SortingLayerTest, AnAddedLayerGoesAboveTheListedOnesOnce) {
    Canvas::SetSortingLayers({Canvas::DEFAULT_SORTING_LAYER, "Top"});
    EXPECT_EQ(Canvas::SortingLayerIndex("Over"), 0) << "unlisted sorts as the default";
    Canvas::AddSortingLayer("Over");
    EXPECT_EQ(Canvas::SortingLayerIndex("Over"), 2);
    Canvas::AddSortingLayer("Over");
    Canvas::AddSortingLayer("Top");
    EXPECT_EQ(Canvas::SortingLayerIndex("Top"), 1);
    EXPECT_EQ(Canvas::SortingLayerIndex("Over"), 2);
    Canvas::AddSortingLayer("Later");
    EXPECT_EQ(Canvas::SortingLayerIndex("Later"), 3);

    Engine::HeadlessHost::Reset();
    EXPECT_EQ(Canvas::SortingLayerIndex("Over"), 0);
    EXPECT_EQ(Canvas::SortingLayerIndex("Top"), 0);
}

}  // namespace
