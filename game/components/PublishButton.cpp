/*
 * Drives a settings button from the remote settings document: on the first frame it either
 * switches its object off for want of a link or requests the banner, and a press reports an event
 * and then tries to open the link. The document is fetched again at each step, so a press uses the
 * link held at that moment. The image host is one string shared by all buttons.
 */
#include "game/components/PublishButton.h"

#include "core/Utils/WebImage.h"
#include "core/Zembra.h"
#include "platform/device/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Sprite.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <cctype>

namespace {

#ifndef POLICE_PUBLISHING_IMAGE_URI
#define POLICE_PUBLISHING_IMAGE_URI ""
#endif

// Made on the first call, which is the one time the macro is read; after that the string holds
// whatever SetImageHost last gave it.
std::string& Host() {
    static std::string host = POLICE_PUBLISHING_IMAGE_URI;
    return host;
}

const ZBGameSettings::Links* LinksOf(const ZBGameSettings::GameSettings* settings) {
    return settings ? settings->links.get() : nullptr;
}

}  // namespace

void PublishButton::RegisterType() {
    Engine::ComponentRegistry::Register<PublishButton>(TYPE_NAME)
        .Field("m_banner", &PublishButton::m_banner)
        .Field("m_url", &PublishButton::m_url)
        .Method("OnPublishPressed", &PublishButton::OnPublishPressed);
}

void PublishButton::SetImageHost(std::string base) {
    Host() = std::move(base);
}

const std::string& PublishButton::ImageHost() {
    return Host();
}

const char* PublishButton::BuildImageHost() {
    return POLICE_PUBLISHING_IMAGE_URI;
}

std::string PublishButton::PublishingLink() {
    const auto settings = Zembra::GetGameSettings();
    const ZBGameSettings::Links* links = LinksOf(settings.get());
    return links && links->publishingLink ? *links->publishingLink : std::string();
}

bool PublishButton::IsOpenable(const std::string& link) {
    std::string lower = link.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    return web && Platform::UrlOpener::IsAllowed(link);
}

void PublishButton::OnFirstFrame() {
    if (PublishingLink().empty()) {
        gameObject().SetActive(false);
        return;
    }
    LoadBanner();
}

void PublishButton::LoadBanner() {
    const auto settings = Zembra::GetGameSettings();
    const ZBGameSettings::Links* links = LinksOf(settings.get());
    if (!links || !links->publishingBannerURI || links->publishingBannerURI->empty()) return;
    // The picture may arrive after the button is gone, so the callback keeps a Ref and asks it for
    // the button again.
    const Engine::Ref<PublishButton> self(this);
    ZBCore::Utils::WebImage::Request(
        Host() + *links->publishingBannerURI,
        [self](const ZBCore::Utils::WebImage::ServerImage& image) {
            PublishButton* button = self.Get();
            if (!button || !image.texture) return;
            if (Engine::UI::RawImage* banner = button->m_banner.Get())
                banner->SetTexture(image.texture->texture());
        },
        {}, {}, CANCEL_KEY);
}

void PublishButton::OnPublishPressed() {
    // Sent before the link is judged, so a press that opens nothing is reported too.
    Zembra::SendEvent(PRESSED_EVENT);
    const std::string link = PublishingLink();
    if (!IsOpenable(link)) {
        Platform::Log::Warning("game",
                               "PublishButton: the publishing link is not a web link; "
                               "not opened");
        return;
    }
    Platform::UrlOpener::Open(link);
}
