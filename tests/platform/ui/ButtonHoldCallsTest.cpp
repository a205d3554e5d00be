#include "UITestSupport.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/EventSystem.h"

#include <ostream>
#include <string>
#include <vector>

using Engine::Rect;
using Engine::UI::Button;
using Engine::UI::EventSystem;

namespace {

// Notes the press and release calls a button makes on it.
class HoldRecorder final : public Engine::Component {
public:
    void Down() { heard.push_back("down"); }
    void Up() { heard.push_back("up"); }
    std::vector<std::string> heard;
};

enum class Between { Nothing, SwitchedOff, Disabled };

struct HoldCase {
    const char* name;
    bool interactable;  // when the pointer goes down
    Between between;    // what happens while it is held
    std::vector<std::string> heard;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonHoldCallsTest : public UITest::UIFixture,
                            public ::testing::WithParamInterface<HoldCase> {};

TEST_P(ButtonHoldCallsTest, PressAndReleaseCallsFollowThePress) {
    const HoldCase& c = GetParam();
    Engine::ComponentRegistry::Register<HoldRecorder>("HoldRecorder")
        .Method("Down", &HoldRecorder::Down)
        .Method("Up", &HoldRecorder::Up);
    auto* canvas = UITest::MakeCanvas("Canvas");
    Button* b = UITest::MakeButton("Button", canvas, Rect(0, 0, 200, 100), nullptr);
    auto* recorder = Engine::GameObject::Create("Recorder")->AddComponent<HoldRecorder>();
    b->pointerDownCalls().calls.push_back({Engine::Ref<Engine::Object>(recorder), "Down"});
    b->pointerUpCalls().calls.push_back({Engine::Ref<Engine::Object>(recorder), "Up"});
    b->SetInteractable(c.interactable);
    host.Step();

    EventSystem::PointerDown({100, 50});
    if (c.between == Between::SwitchedOff) b->SetInteractable(false);
    if (c.between == Between::Disabled) b->SetEnabled(false);
    // Released away from it: a hold ends wherever the finger leaves.
    EventSystem::PointerUp({900, 900});
    EXPECT_EQ(recorder->heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonHoldCallsTest,
    ::testing::Values(HoldCase{"PressThenRelease", true, Between::Nothing, {"down", "up"}},
                      HoldCase{"RefusedPressNeverReleases", false, Between::Nothing, {}},
                      // Switched off or disabled, it lets go silently: its owner did it.
                      HoldCase{"SwitchedOffWhileHeld", true, Between::SwitchedOff, {"down"}},
                      HoldCase{"DisabledWhileHeld", true, Between::Disabled, {"down"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
