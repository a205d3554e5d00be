#pragma once

#include "platform/engine/Vector2.h"

#include <cstddef>
#include <memory>

struct SDL_Renderer;

namespace Engine {

// Where the screen lands on a drawing target: the screen's pixels (lower-
// left origin, as Engine::Screen and the UI count them) scaled by `scale`
// and moved so that the screen's upper-left corner is at `offset` of the
// target (upper-left origin, as SDL counts). A screenshot maps 1:1; a
// window smaller than the screen scales down.
struct OutputMapping {
    int width = 0;  // target pixels
    int height = 0;
    float scale = 1.0f;
    Vector2 offset;
    float screenHeight = 0.0f;  // in screen pixels, as when the mapping was made

    // The mapping of a target of exactly the screen's size.
    static OutputMapping Screen();
    // The screen fitted into a target of that size, centred (bars at the sides).
    static OutputMapping Fit(int targetWidth, int targetHeight);

    // Target point of a screen point.
    float X(float screenX) const { return offset.x + screenX * scale; }
    float Y(float screenY) const { return offset.y + (screenHeight - screenY) * scale; }
    // Screen point of a target point (input from a window).
    Vector2 ToScreen(float targetX, float targetY) const;
};

// Draws a frame of the game onto an SDL renderer (the software renderer of
// a window or of an off-screen surface), as the world and the UI are now:
//   1. black;
//   2. the world seen by each enabled camera, by depth (Camera.h), in its
//      viewport: cleared as it says, then every enabled renderer it sees
//      (layer, frustum), faces sorted far to near and flat-shaded by the
//      main light, the ambient light and the fog (RenderSettings.h);
//   3. the UI as its last layout left it: canvases in drawing order,
//      graphics in order, images (colour, sprite, fill), texts (font,
//      rich text, alignment, wrapping, best fit), each with the alpha of
//      the canvas groups above it;
//   4. what lies outside the screen's safe area, black, as a phone's notch
//      and rounded corners hide it.
// It keeps the textures it made (sprites, text) for the next frame on the
// same renderer; those not used in a frame go. Main thread.
class FrameDrawer {
public:
    // Not owned; must outlive the drawer.
    explicit FrameDrawer(SDL_Renderer* renderer);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    void Draw(const OutputMapping& output);

    // What the last Draw did.
    struct Stats {
        int cameras = 0;
        std::size_t faces = 0;     // world polygons drawn
        std::size_t uiItems = 0;   // graphics drawn
        std::size_t textures = 0;  // sprite and text textures kept
    };
    const Stats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Engine
