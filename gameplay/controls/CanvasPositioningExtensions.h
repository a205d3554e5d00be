#pragma once

#include "platform/engine/Vector3.h"

namespace Engine::UI {
class Canvas;
}

namespace ZBGameplay {

// Screen and viewport points as positions in a canvas's local space, centred
// on the canvas: the canvas size is that of the canvas's own rectangle. Shared
// by the toolkit and the game, which adds its own conversions here.
class CanvasPositioningExtensions {
public:
    // ((x / screen width - 0.5) * canvas width, (y / screen height - 0.5) *
    // canvas height, 0); the screen position's z is ignored.
    static Engine::Vector3 ScreenToCanvasPosition(const Engine::UI::Canvas& canvas,
                                                  const Engine::Vector3& screenPosition);
    // (viewport - (0.5, 0.5, 0)) scaled by the canvas size, z 0.
    static Engine::Vector3 ViewportToCanvasPosition(const Engine::UI::Canvas& canvas,
                                                    const Engine::Vector3& viewportPosition);
};

}  // namespace ZBGameplay
