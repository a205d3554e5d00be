#include "core/UI/CoreUI.h"

#include "core/Debugger.h"
#include "platform/engine/Component.h"

namespace ZBCore {

void CoreUI::ShowInfoPopUp(std::function<void()>, std::optional<std::string>) {
    Debugger::Log("CoreUI: no pop-ups yet; information pop-up not shown",
                  SharedSystems::POPUP_MANAGER);
}

Engine::Ref<Engine::Component> CoreUI::GetCanvas() const {
    IDelegate* del = m_delegate.Get();
    return del ? del->GetCanvas() : Engine::Ref<Engine::Component>();
}

}  // namespace ZBCore
