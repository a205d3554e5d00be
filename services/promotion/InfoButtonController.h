#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class GameObject;
namespace UI {
class Button;
}
}  // namespace Engine

namespace ZBXPromo::UI {

// A promotion stage's information button: its press opens or closes a small panel whose
// own button (GetPolicyClickButton, wired by the stage) opens the privacy page.
class InfoButtonController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBXPromo.UI.InfoButtonController";
    static void RegisterType();

    // The info button's press (set in the template).
    void OpenPolicy();
    Engine::UI::Button* GetPolicyClickButton() const { return m_policyClickButton.Get(); }
    bool policyIsEnabled() const { return m_policyIsEnabled; }

private:
    Engine::Ref<Engine::GameObject> m_policyObject;
    Engine::Ref<Engine::UI::Button> m_policyClickButton;
    bool m_policyIsEnabled = false;
};

}  // namespace ZBXPromo::UI
