#pragma once

#include "platform/engine/Texture.h"
#include "services/promotion/XPromoMediaState.h"

#include <string>

namespace ZBXPromo::UI {

// A promotion stage showing a downloaded picture (PNG or JPG) over the whole screen with the
// shared buttons. A picture that is missing or cannot be decoded ends the display as failed.
class XPromoImageState final : public XPromoMediaState {
public:
    using XPromoMediaState::XPromoMediaState;

    // The picture at the path as a texture; none when there is no file or it does not decode.
    static Engine::TexturePtr LoadPNG(const std::string& filePath, std::string* why = nullptr);

protected:
    const char* RootName() const override { return "Image State GB"; }
    bool CreateContent(Engine::GameObject& root, std::string& why) override;
};

}  // namespace ZBXPromo::UI
