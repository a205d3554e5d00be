/*
 * Reports to analytics that the forced-upgrade pop-up was created, and opens the store link when
 * its button is pressed. The link is asked for at each press through a static source, so that
 * source must be set beforehand.
 */
#include "server/PopupForceUpgrade.h"

#include "core/Debugger.h"
#include "core/Utils/Application.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBServer {

// Templates reach these methods by their text names, so renaming one here breaks the buttons bound
// to it.
void PopupForceUpgrade::RegisterType() {
    Engine::ComponentRegistry::Register<PopupForceUpgrade>(TYPE_NAME)
        .Method("OnUpgradePressed", &PopupForceUpgrade::OnUpgradePressed)
        .Method("Close", &PopupForceUpgrade::Close)
        .Method("OnClosedPopUpPressed", &PopupForceUpgrade::OnClosedPopUpPressed);
}

PopupForceUpgrade* PopupForceUpgrade::Show(const Engine::TemplateRef& popUp) {
    return ShowPopup<PopupForceUpgrade>(popUp);
}

void PopupForceUpgrade::OnCreate() {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->SendEvent(EVENT_NAME, EVENT_PARAM,
                             ZBCore::Utils::Application::GetApplicationVersion());
    }
}

void PopupForceUpgrade::OnUpgradePressed() {
    const std::optional<std::string> link = s_storeLink ? s_storeLink() : std::nullopt;
    // Covers an unset source, a source without a link and an empty link; the press then only logs.
    if (!link || link->empty()) {
        ZBCore::Debugger::Log("PopupForceUpgrade: no store link in the settings",
                              SharedSystems::POPUP_MANAGER);
        return;
    }
    // The link comes from the backend's settings: only the opener's safe schemes are opened.
    if (!Platform::UrlOpener::Open(*link)) {
        ZBCore::Debugger::Warning("PopupForceUpgrade: the device refused the store link",
                                  SharedSystems::POPUP_MANAGER);
    }
}

}  // namespace ZBServer
