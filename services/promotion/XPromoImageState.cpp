/*
 * Shows a cached picture as a sprite stretched over the stage. CreateContent finds the file
 * through CachedPath, LoadPNG reads and decodes it into a texture, and an image object under the
 * given root displays it. A failure at any step returns before the image object is made, with the
 * reason in `why`.
 */
#include "services/promotion/XPromoImageState.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/ImageDecoder.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

#include <filesystem>
#include <vector>

namespace ZBXPromo::UI {

Engine::TexturePtr XPromoImageState::LoadPNG(const std::string& filePath, std::string* why) {
    std::error_code error;
    if (filePath.empty() || !std::filesystem::is_regular_file(filePath, error)) {
        if (why) *why = "no image file";
        return nullptr;
    }
    const auto bytes = Platform::AtomicFile::ReadBytes(filePath, Platform::FileCaps::PICTURE);
    if (!bytes) {
        if (why) *why = "the image file cannot be read";
        return nullptr;
    }
    std::string reason;
    auto image = Platform::ImageDecoder::Decode(*bytes, {}, &reason);
    if (!image) {
        if (why) *why = "the image does not decode: " + reason;
        return nullptr;
    }
    return Engine::Texture::Create(image->width, image->height, std::move(image->pixels));
}

bool XPromoImageState::CreateContent(Engine::GameObject& root, std::string& why) {
    const auto path = CachedPath(url());
    auto texture = path ? LoadPNG(*path, &why) : nullptr;
    // LoadPNG gives the reason for its own failures; this covers the case in which it was not
    // called.
    if (!path) why = "the image is not in the cache";
    if (!texture) return false;
    using Engine::UI::RectTransform;
    auto* holder = Engine::GameObject::CreateWithTransform<RectTransform>("Image URL GB", &root);
    if (auto* rect = holder->transformAs<RectTransform>()) {
        rect->Stretch();
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
    }
    auto* image = holder->AddComponent<Engine::UI::Image>();
    image->SetSprite(Engine::UI::Sprite::FromTexture(texture, {}, {}, {0.0f, 0.0f}));
    // A picture of another shape is fitted, not stretched: 1000 by 1000 on a 1080 by 1920 area
    // covers 1080 by 1080.
    image->SetPreserveAspect(true);
    // Takes no touches, so it cannot swallow those meant for the buttons.
    image->SetRaycastTarget(false);
    return true;
}

}  // namespace ZBXPromo::UI
