/*
 * Replays short scripts of stack operations on the singleton screen manager and compares what is
 * left with a table. The parameterised test turns each word script into calls, notes every screen
 * it is handed, steps one frame so that removed screens are gone, and folds the stack, the active
 * screens, the destroyed ones and the canvas children into strings of letters. The string form
 * lets a table row state a whole outcome, order included. A second test covers what the table has
 * no words for: pushing before a root canvas is set, measuring the canvas, and screens that take
 * themselves off the stack.
 */
#include "UITestSupport.h"

#include "core/UI/ScreenManager.h"

#include <gmock/gmock.h>

#include <map>
#include <ostream>
#include <sstream>

using ZBCore::UI::Screen;
using ZBCore::UI::ScreenManager;

namespace {

class ScreenManagerTest : public CoreUITest::UIFixture {};

// One stack operation: "push A", "pushBehind A", "replace A", "replaceBehind A",
// "replaceAll A", "level N A", "pop"; A..D are the fixture screens, "X" a
// path with no template.
struct StackCase {
    const char* name;
    std::vector<std::string> ops;
    std::string stack;      // bottom to top, the copies' names: "A B"
    std::string active;     // which of them are active
    // Listed in the order the screens were made, not the order they went: "level 1 D" on A B C
    // gives "B C".
    std::string destroyed;  // of every screen made, those gone after the frame
    std::string result;     // the last operation's screen, "-" for none
    std::string drawing;    // the canvas's children in drawing order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const StackCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenStackTest : public CoreUITest::UIFixture,
                        public ::testing::WithParamInterface<StackCase> {};

// Cuts the six characters of "Screen" off the object's name, so "ScreenB" gives "B". A name
// shorter than six characters would make substr throw.
std::string Letter(const Engine::GameObject& g) {
    return g.name().substr(std::string("Screen").size());
}

// The observed state is collected in a fixed way: the operations run first without a frame between
// them, then one frame passes, and only then are the stack and the canvas read.
TEST_P(ScreenStackTest, TheStackAfterTheOperations) {
    const StackCase& c = GetParam();
    ScreenManager* manager = ScreenManager::Instance();
    manager->SetRootCanvas(m_canvas->GetComponent<Engine::UI::Canvas>());
    // The letter is stored beside the reference because a destroyed screen can no longer be asked
    // for its name; the reference turning false is how its end is noticed.
    std::vector<std::pair<std::string, Engine::Ref<Screen>>> made;
    Screen* last = nullptr;
    for (const std::string& op : c.ops) {
        // Missing words leave a and b empty. "level 1 D" gives a = "1" and b = "D", hence the path
        // ending in ScreenD, while "pop" builds a path that no branch uses.
        std::istringstream in(op);
        std::string verb, a, b;
        in >> verb >> a >> b;
        const std::string path = "Prefabs/Screens/Screen" + (verb == "level" ? b : a);
        if (verb == "push") last = manager->PushScreen(path);
        if (verb == "pushBehind") last = manager->PushScreen(path, true);
        if (verb == "replace") last = manager->ReplaceScreen(path);
        if (verb == "replaceBehind") last = manager->ReplaceScreen(path, true);
        if (verb == "replaceAll") last = manager->ReplaceAllScreens(path);
        if (verb == "level") {
            // The level operation takes a template rather than a path, so the template is looked
            // up first; a path without one counts as a null result.
            Screen* model = manager->GetScreenModel(path);
            last = model ? manager->ReplaceScreenAtStackLevel(*model, std::stoi(a)) : nullptr;
        }
        if (verb == "pop") last = manager->PopScreen();
        // A pop returns the screen it uncovers, which an earlier push has already recorded. In
        // "push A, push B, pop" the last result is A again, and a second entry for it could list A
        // twice among the destroyed.
        if (last && std::none_of(made.begin(), made.end(),
                                 [last](const auto& m) { return m.second.Get() == last; }))
            made.emplace_back(Letter(last->gameObject()), last);
    }
    // Read before the frame, while the plain pointer can still be followed; after the step only
    // the references in made can tell whether a screen is alive.
    const std::string result = last ? Letter(last->gameObject()) : "-";
    host.Step();

    std::string stack, active, destroyed, drawing;
    auto add = [](std::string& s, const std::string& w) { s += (s.empty() ? "" : " ") + w; };
    for (const auto& s : manager->GetScreenStack()) {
        ASSERT_TRUE(s) << "a screen on the stack is alive";
        add(stack, Letter(s->gameObject()));
        if (s->gameObject().activeSelf()) add(active, Letter(s->gameObject()));
    }
    for (const auto& [letter, ref] : made) {
        if (!ref) add(destroyed, letter);
    }
    // Children are drawn from index 0 upwards, so the last letter is in front. After "push A,
    // pushBehind B" the string is "B A" although B is the top of the stack.
    for (int i = 0; i < m_canvas->transform().childCount(); ++i)
        add(drawing, Letter(m_canvas->transform().GetChild(i)->gameObject()));
    EXPECT_EQ(stack, c.stack);
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(destroyed, c.destroyed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(drawing, c.drawing);
    EXPECT_EQ(manager->GetScreenStackCount(), static_cast<int>(manager->GetScreenStack().size()));
}

// A result of "-" stands for a null return, as from a pop that leaves nothing or a path without a
// template. In the last row both X operations return null and A stays as it was, still active.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenStackTest,
    ::testing::Values(
        StackCase{"push_shows_the_new_top", {"push A", "push B"}, "A B", "B", "", "B", "A B"},
        StackCase{
            "pop_uncovers_the_one_below", {"push A", "push B", "pop"}, "A", "A", "B", "A", "A"},
        StackCase{"pop_to_empty", {"push A", "push B", "pop", "pop"}, "", "", "A B", "-", ""},
        StackCase{"pop_on_empty_does_nothing", {"pop"}, "", "", "", "-", ""},
        StackCase{"replace_swaps_the_top",
                  {"push A", "push B", "replace C"},
                  "A C",
                  "C",
                  "B",
                  "C",
                  "A C"},
        StackCase{"replace_on_empty_does_nothing", {"replace C"}, "", "", "", "-", ""},
        StackCase{"replace_all", {"push A", "push B", "replaceAll C"}, "C", "C", "A B", "C", "C"},
        StackCase{"replace_all_on_empty_just_shows_it", {"replaceAll C"}, "C", "C", "", "C", "C"},
        StackCase{"replace_at_level_one",
                  {"push A", "push B", "push C", "level 1 D"},
                  "A D",
                  "D",
                  "B C",
                  "D",
                  "A D"},
        StackCase{"replace_at_a_level_above_the_stack_pushes",
                  {"push A", "level 5 B"},
                  "A B",
                  "B",
                  "",
                  "B",
                  "A B"},
        StackCase{"push_behind_draws_it_below_but_shows_it",
                  {"push A", "pushBehind B"},
                  "A B",
                  "B",
                  "",
                  "B",
                  "B A"},
        StackCase{"replace_behind_takes_the_old_place",
                  {"push A", "push B", "replaceBehind C"},
                  "A C",
                  "C",
                  "B",
                  "C",
                  "A C"},
        StackCase{"a_path_with_no_screen_changes_nothing",
                  {"push A", "push X", "replace X"},
                  "A",
                  "A",
                  "",
                  "-",
                  "A"}));

// The stack has to change within the call: no frame is stepped between a screen's own handler and
// the check of the current screen.
TEST_F(ScreenManagerTest, ScreensPopThemselvesAndTheCanvasIsMeasured) {
    ScreenManager* manager = ScreenManager::Instance();
    EXPECT_EQ(manager->PushScreen("Prefabs/Screens/ScreenA"), nullptr) << "no root canvas yet";
    auto* scaler = m_canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetReferenceResolution({540, 960});
    manager->SetRootCanvas(m_canvas->GetComponent<Engine::UI::Canvas>());
    EXPECT_EQ(manager->GetCanvasRefResolution(), Engine::Vector2(540, 960));
    EXPECT_EQ(manager->GetCanvasResolution(), Engine::Vector2(540, 960));
    Screen* a = manager->PushScreen("Prefabs/Screens/ScreenA");
    Screen* b = manager->PushScreen("Prefabs/Screens/ScreenB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(manager->GetCurrentScreen(), b);
    // B is on top, so its back handler uncovers A; A's handler then empties the stack, and the
    // current screen becomes null.
    b->OnBackPressed();
    EXPECT_EQ(manager->GetCurrentScreen(), a);
    a->OnBlackClicked();
    EXPECT_EQ(manager->GetCurrentScreen(), nullptr);
}

}  // namespace
