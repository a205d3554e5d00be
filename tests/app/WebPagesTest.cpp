// What the game's window passes on to the game while a promotion page lies over it: the page
// takes the player's taps, so nothing but a release reaches the game under it.

#include "app/WebPages.h"
#include "platform/input/InputEvent.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Engine::InputEvent;

struct UnderPageCase {
    const char* name;
    InputEvent event;
    bool passesUnderAPage;
};
void PrintTo(const UnderPageCase& c, std::ostream* os) {
    *os << c.name;
}

class UnderPageTest : public ::testing::TestWithParam<UnderPageCase> {};

TEST_P(UnderPageTest, OnlyReleasesReachTheGameUnderAPage) {
    const UnderPageCase& c = GetParam();
    EXPECT_EQ(App::WebPages::PassesUnderPage(c.event, true), c.passesUnderAPage);
    EXPECT_TRUE(App::WebPages::PassesUnderPage(c.event, false)) << "with no page, all of it";
}

INSTANTIATE_TEST_SUITE_P(
    Events, UnderPageTest,
    ::testing::Values(UnderPageCase{"Press", InputEvent::TouchDown(0, {500, 80}), false},
                      UnderPageCase{"Drag", InputEvent::TouchMove(0, {520, 90}), false},
                      UnderPageCase{"Release", InputEvent::TouchUp(0, {520, 90}), true},
                      UnderPageCase{"SecondFinger", InputEvent::TouchDown(1, {40, 40}), false},
                      UnderPageCase{"RightButton", InputEvent::MouseDown(1, {10, 10}), false},
                      UnderPageCase{"RightButtonUp", InputEvent::MouseUp(1, {10, 10}), true},
                      UnderPageCase{"Pointing", InputEvent::MouseMove({300, 300}), false},
                      UnderPageCase{"BackKey", InputEvent::KeyDown(Engine::KeyCode::Escape), false},
                      UnderPageCase{"BackKeyUp", InputEvent::KeyUp(Engine::KeyCode::Escape), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
