#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace ZBServer {

// One group of a test on the A/B selection screen: a button showing the group's letter and id,
// tinted when it is the chosen one. Its button calls OnPressed, which tells the row.
class ABTestOptionItem : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBServer.ABTestOptionItem";
    static void RegisterType();

    void Setup(std::string label, std::function<void()> pressed);
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    // Bound to the option's button.
    void OnPressed();

    std::string GetLabel() const;

private:
    Engine::Ref<Engine::UI::Image> m_backgroundImage;
    Engine::Ref<Engine::UI::Text> m_text;
    std::function<void()> m_pressed;
    bool m_selected = false;
};

}  // namespace ZBServer
