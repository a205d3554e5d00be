#pragma once

#include "core/UI/PopUpBase.h"
#include "platform/engine/TemplateRef.h"

#include <functional>
#include <optional>
#include <string>

namespace ZBServer {

// Shown by the backend client when the backend answers 426: the installed version is no
// longer served. The pop-up sends the player to the game's store page; the client stays paused
// whatever the player does. Layout, texts and button wiring come from the host's template.
//
// Life cycle, on top of PopUpBase's: when the pop-up object is created it sends the named
// analytics event "forced_upgrade_popup" with "game_edition_version" = the application
// version. It has no close action of its own.
class PopupForceUpgrade : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBServer.PopupForceUpgrade";
    static constexpr const char* EVENT_NAME = "forced_upgrade_popup";
    static constexpr const char* EVENT_PARAM = "game_edition_version";

    // Where the upgrade button finds the store link: the current settings document's
    // links.appstoreAndroidURL (none when there is no document or no links section). The
    // settings layer, which knows the document, sets it.
    using StoreLinkSource = std::function<std::optional<std::string>()>;

    static void RegisterType();
    static void SetStoreLinkSource(StoreLinkSource source) { s_storeLink = std::move(source); }

    // The host's template shown as this pop-up; null when it cannot be shown (logged).
    static PopupForceUpgrade* Show(const Engine::TemplateRef& popUp);

    void OnCreate() override;
    // Bound to the upgrade button: opens the store link through the device's URL opener,
    // which only opens http, https and mailto links. The pop-up stays open.
    void OnUpgradePressed();

private:
    static inline StoreLinkSource s_storeLink;
};

}  // namespace ZBServer
