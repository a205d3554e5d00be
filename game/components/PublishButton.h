#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Engine::UI {
class RawImage;
}

// The settings screen's button to the maker's publishing page. It hides
// itself unless the settings document gives a publishing link (no document,
// no links section or an empty link all count as none), shows the banner the
// document names from the image host, and opens the link when pressed: only
// an http or https link, since it comes from remote settings.
class PublishButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PublishButton";
    static constexpr const char* CANCEL_KEY = "PublishingBanner";
    static constexpr const char* PRESSED_EVENT = "settings_publish_pressed";
    static void RegisterType();

    // The image host's base address put before the banner's URI: the build
    // setting POLICE_PUBLISHING_IMAGE_URI unless set here (the application
    // and tests point it elsewhere); empty leaves the URI to the picture
    // loader's own prefix.
    static void SetImageHost(std::string base);
    static const std::string& ImageHost();
    static const char* BuildImageHost();

    void OnFirstFrame() override;
    void OnPublishPressed();

    // The settings' publishing link; empty when there is none.
    static std::string PublishingLink();
    // http and https links only.
    static bool IsOpenable(const std::string& link);

private:
    void LoadBanner();

    Engine::Ref<Engine::UI::RawImage> m_banner;
    std::string m_url;
};
