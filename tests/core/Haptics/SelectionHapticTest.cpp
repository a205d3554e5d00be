/*
 * Checks that a touch on a button makes the haptics manager ask its back end for one selection
 * haptic, and that a tag, the switch, a plain image or a press the UI never gets each prevent it.
 * The manager is given a back end that only writes down the requested kinds, so no device is
 * involved. A case builds one target over the whole canvas, sends a touch to the engine's input
 * and, where wanted, to the UI event system, and then looks at the written kinds after each of two
 * frames.
 */
#include "../UI/UITestSupport.h"

#include "core/Haptics/HapticsManager.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::Input;
using Engine::InputEvent;
using ZBHaptics::HapticsManager;

// A back end that notes the kinds it is asked for.
class NotingHaptics final : public ZBHaptics::HapticsBase {
public:
    // Keeps a reference and not a copy, so the vector must live longer than the back end. The test
    // can go on reading it after the manager has taken the back end over.
    explicit NotingHaptics(std::vector<int>& kinds) : m_kinds(kinds) {}
    // Support is always reported, so the outcome of a case depends on its own fields and not on a
    // device profile.
    bool IsSupported() override { return true; }
    void Trigger(int type) override { m_kinds.push_back(type); }

private:
    std::vector<int>& m_kinds;
};

struct SelectionCase {
    const char* name;
    bool button;  // the pressed object is a button (else a plain image)
    const char* tag;
    bool enabled;
    bool uiPress;  // the press reaches the UI (else only the engine's input saw it)
    bool haptic;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectionHaptic : public CoreUITest::UIFixture,
                        public ::testing::WithParamInterface<SelectionCase> {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The engine's input is static, so presses left over from an earlier test are cleared
        // before this one queues its own.
        Input::Reset();
        m_haptics = Engine::GameObject::Create("Haptics")->AddComponent<HapticsManager>();
        // The manager takes ownership of the back end, while the list of kinds stays with the
        // fixture.
        m_haptics->Initialise(std::make_unique<NotingHaptics>(m_kinds));
        ASSERT_TRUE(ZBCore::Ziroduzi::InitialiseHapticsZiroduzi(m_haptics));
    }

    HapticsManager* m_haptics = nullptr;
    std::vector<int> m_kinds;
};

TEST_P(SelectionHaptic, ATouchOnASelectableGivesOneSelectionHaptic) {
    const SelectionCase& c = GetParam();
    auto* target =
        Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Target", m_canvas);
    // Filling the canvas makes sure that the point touched below lies on the target.
    target->transformAs<Engine::UI::RectTransform>()->Stretch();
    // Every target gets an image, so the plain-image case differs from the button case only by the
    // missing button.
    target->AddComponent<Engine::UI::Image>();
    if (c.button) target->AddComponent<Engine::UI::Button>();
    target->SetTag(c.tag);
    m_haptics->SetEnabled(c.enabled);

    const Engine::Vector2 at{540, 960};
    // The engine's input and the UI have separate queues. The touch always goes into the first;
    // without the second one no UI object is pressed, and no haptic may follow even though a
    // button lies under the finger.
    Input::QueueEvent(InputEvent::TouchDown(0, at));
    if (c.uiPress) Engine::UI::EventSystem::QueuePointerDown(at, 0);
    host.Step();
    // Compares the whole list, so a haptic of another kind, or a second one in the same frame,
    // fails too.
    EXPECT_EQ(m_kinds, c.haptic ? std::vector<int>{HapticsManager::SELECTION} : std::vector<int>{});
    host.Step();  // still held: no new press, no new haptic
    EXPECT_EQ(m_kinds.size(), c.haptic ? 1u : 0u);
}

// The first case has everything in place. Each of the others changes a single condition of it, so
// a failure points directly at the condition that is not respected.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionHaptic,
                         ::testing::Values(SelectionCase{.name = "Button",
                                                         .button = true,
                                                         .tag = "Untagged",
                                                         .enabled = true,
                                                         .uiPress = true,
                                                         .haptic = true},
                                           SelectionCase{.name = "TaggedButton",
                                                         .button = true,
                                                         .tag = HapticsManager::DONT_TRIGGER_TAG,
                                                         .enabled = true,
                                                         .uiPress = true,
                                                         .haptic = false},
                                           SelectionCase{.name = "PlainImage",
                                                         .button = false,
                                                         .tag = "Untagged",
                                                         .enabled = true,
                                                         .uiPress = true,
                                                         .haptic = false},
                                           SelectionCase{.name = "SwitchOff",
                                                         .button = true,
                                                         .tag = "Untagged",
                                                         .enabled = false,
                                                         .uiPress = true,
                                                         .haptic = false},
                                           SelectionCase{.name = "PressOutsideTheUI",
                                                         .button = true,
                                                         .tag = "Untagged",
                                                         .enabled = true,
                                                         .uiPress = false,
                                                         .haptic = false}),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
