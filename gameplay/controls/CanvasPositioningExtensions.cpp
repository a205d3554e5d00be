/*
 * Turns world, screen and viewport points into offsets from a canvas's centre, and picks random
 * world points through the main camera. World and screen points first become viewport fractions,
 * which ViewportToCanvasPosition then scales, so the canvas arithmetic exists only there. Nothing
 * is kept between calls: each result holds for the camera, screen and canvas size of that moment.
 */
#include "gameplay/controls/CanvasPositioningExtensions.h"

#include "platform/camera/Camera.h"
#include "platform/device/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ZBGameplay {

Engine::Vector3 CanvasPositioningExtensions::WorldToCanvasPosition(
    const Engine::UI::Canvas& canvas, const Engine::Vector3& worldPosition,
    const Engine::Camera* camera) {
    if (!camera) camera = Engine::Camera::main();
    if (!camera) {
        Platform::Log::Warning("CanvasPositioning", "no camera for a world position; the centre");
        return Engine::Vector3::zero();
    }
    // The viewport point's z is dropped by the next step, so the result does not tell a caller
    // whether the point lies in front of the camera.
    return ViewportToCanvasPosition(canvas, camera->WorldToViewportPoint(worldPosition));
}

Engine::Vector3 CanvasPositioningExtensions::ScreenToCanvasPosition(
    const Engine::UI::Canvas& canvas, const Engine::Vector3& screenPosition) {
    const float width = static_cast<float>(Engine::Screen::width());
    const float height = static_cast<float>(Engine::Screen::height());
    // The screen is never empty; a zero side would only give infinities.
    const Engine::Vector3 viewport(width > 0.0f ? screenPosition.x / width : 0.5f,
                                   height > 0.0f ? screenPosition.y / height : 0.5f, 0.0f);
    return ViewportToCanvasPosition(canvas, viewport);
}

Engine::Vector3 CanvasPositioningExtensions::ViewportToCanvasPosition(
    const Engine::UI::Canvas& canvas, const Engine::Vector3& viewportPosition) {
    // A canvas off a rect transform has no size: everything sits at its centre.
    const Engine::UI::RectTransform* rect = canvas.rectTransform();
    const float canvasWidth = rect ? rect->rect().width : 0.0f;
    const float canvasHeight = rect ? rect->rect().height : 0.0f;
    // Subtracting 0.5 moves the origin to the middle: viewport (0.25, 1) on an 800 by 600 canvas
    // gives (-200, 300, 0).
    return {(viewportPosition.x - 0.5f) * canvasWidth, (viewportPosition.y - 0.5f) * canvasHeight,
            0.0f};
}

Engine::Vector3 CanvasPositioningExtensions::GetRandomVisableWorldPoint(float zPos) {
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) {
        Platform::Log::Warning("CanvasPositioning", "no main camera for a visible point");
        return {0.0f, 0.0f, zPos};
    }
    const float x = Engine::Random::Range(0.0f, 1.0f);
    const float y = Engine::Random::Range(0.0f, 1.0f);
    Engine::Vector3 point = camera->ViewportToWorldPoint({x, y, 0.0f});
    // Only z is replaced; x and y keep their depth 0 values whatever zPos is.
    point.z = zPos;
    return point;
}

}  // namespace ZBGameplay
