#pragma once

#include "platform/engine/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {

// Where the screen lands on a drawing target: the screen's pixels (lower-
// left origin, as Engine::Screen and the UI count them) scaled by `scale`
// and moved so that the screen's upper-left corner is at `offset` of the
// target (upper-left origin, as windows count). A screenshot maps 1:1; a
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

// Draws a frame of the game with OpenGL ES 3 into the framebuffer bound now
// (a framebuffer object of RenderSurface, or a window's), as the world and
// the UI are now:
//   1. black;
//   2. the world seen by each enabled camera, by depth (Camera.h), in its
//      viewport: cleared as it says, then every enabled renderer it sees
//      (layer, frustum), with a depth buffer: the solid queues first, then
//      the transparent ones back to front; lit per pixel by the sun and the
//      ambient light, fogged by distance (RenderSettings.h);
//   3. the UI as its last layout left it, from the draw list its graphics
//      build (UISystem::BuildDrawList): canvases in drawing order, clips
//      as the masks say;
//   4. what lies outside the screen's safe area, black, as a phone's notch
//      and rounded corners hide it.
// GPU copies of textures and meshes are kept for the next frames of the
// same context (Gpu.h). Main thread, with the drawing context current.
class FrameDrawer {
public:
    // How a frame shown in a window may be drawn; saved pictures use the defaults.
    struct Options {
        // The world is drawn at this fraction of the target's size and
        // stretched over it, the UI at full size on top (1: all at full size).
        float worldScale = 1.0f;
        // A line over everything in the upper-left corner (a debug
        // readout); "" for none.
        std::string overlay;
    };

    // What the last Draw did.
    struct Stats {
        int cameras = 0;
        std::size_t faces = 0;     // world triangles drawn
        std::size_t uiItems = 0;   // UI draw commands (runs of one texture)
        std::size_t textures = 0;  // textures kept on the GPU
        // Since the context was made: textures (re)allocated whole, and
        // textures whose pixels were replaced in place.
        std::uint64_t textureAllocations = 0;
        std::uint64_t textureUpdates = 0;
    };

    // False, with nothing drawn, when the GPU's programs cannot be built.
    bool Draw(const OutputMapping& output, const Options& options);
    bool Draw(const OutputMapping& output) { return Draw(output, Options{}); }
    const Stats& stats() const { return m_stats; }

private:
    Stats m_stats;
};

}  // namespace Engine
