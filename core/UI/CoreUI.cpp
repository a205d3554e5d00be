/*
 * Forwards pop-up and canvas requests to the delegate, looking it up afresh on each call.
 */
#include "core/UI/CoreUI.h"

#include "core/UI/PopUpInfo.h"
#include "platform/engine/Component.h"

namespace ZBCore {

void CoreUI::ShowInfoPopUp(std::function<void()> closedCallback,
                           std::optional<std::string> overrideBodyText) {
    IDelegate* del = m_delegate.Get();
    if (!del) return;
    // The callback is handed over before Init sets the text; a null pop-up skips Init.
    if (auto* popup =
            UI::PopUpBase::ShowPopup<UI::PopUpInfo>(del->GetInfoPopUp(), std::move(closedCallback)))
        popup->Init(overrideBodyText);
}

Engine::Ref<Engine::Component> CoreUI::GetCanvas() const {
    IDelegate* del = m_delegate.Get();
    return del ? del->GetCanvas() : Engine::Ref<Engine::Component>();
}

}  // namespace ZBCore
