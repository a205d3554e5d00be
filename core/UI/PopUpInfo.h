#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>

namespace ZBCore::UI {

// The information pop-up: a message and a close button.
class PopUpInfo : public PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.PopUpInfo";
    static void RegisterType();

    // Puts the text in the body; none or an empty one keeps the template's.
    void Init(const std::optional<std::string>& overrideBodyText);

protected:
    Engine::Ref<Engine::UI::Text> m_bodyText;
};

}  // namespace ZBCore::UI
