#pragma once

// The text layer's part of the frame (internal).

#include "platform/engine/RuntimeSystem.h"

namespace Engine::detail {

// Joins the frame on the first use of fonts or text textures. After the
// frame is drawn (its render phase, after the renderer's) it lets the text
// textures no frame has drawn lately go; on an engine reset it drops every
// texture and forgets what font names resolved to (packaged fonts may differ).
class TextSystem final : public RuntimeSystem {
public:
    static constexpr int PRIORITY = SystemPriority::RENDER + 10;

    static void Join();

    void OnRender() override;
    void OnReset() override;

private:
    TextSystem() = default;
};

}  // namespace Engine::detail
