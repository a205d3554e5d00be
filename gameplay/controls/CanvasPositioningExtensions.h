#pragma once

#include "platform/engine/Vector3.h"

namespace Engine {
class Camera;
namespace UI {
class Canvas;
}
}  // namespace Engine

namespace ZBGameplay {

// World, screen and viewport points as positions in a canvas's local space,
// centred on the canvas: the canvas size is that of the canvas's own
// rectangle. Every conversion goes through the viewport step, so all agree.
// Shared by the toolkit and the game.
class CanvasPositioningExtensions {
public:
    // The camera's viewport point of the world position, through the
    // viewport step; the main camera when none is given. No camera at all
    // gives the canvas centre (logged).
    static Engine::Vector3 WorldToCanvasPosition(const Engine::UI::Canvas& canvas,
                                                 const Engine::Vector3& worldPosition,
                                                 const Engine::Camera* camera = nullptr);
    // ((x / screen width - 0.5) * canvas width, (y / screen height - 0.5) *
    // canvas height, 0); the screen position's z is ignored.
    static Engine::Vector3 ScreenToCanvasPosition(const Engine::UI::Canvas& canvas,
                                                  const Engine::Vector3& screenPosition);
    // (viewport - (0.5, 0.5, 0)) scaled by the canvas size, z 0.
    static Engine::Vector3 ViewportToCanvasPosition(const Engine::UI::Canvas& canvas,
                                                    const Engine::Vector3& viewportPosition);
    // The main camera's world point of a uniform random viewport point (depth
    // 0, from the engine's random source), with z set to zPos. Without a
    // main camera, (0, 0, zPos) (logged).
    static Engine::Vector3 GetRandomVisableWorldPoint(float zPos = 0.0f);
};

}  // namespace ZBGameplay
