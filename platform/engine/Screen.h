#pragma once

#include "platform/engine/Rect.h"

namespace Engine {

// The screen as the engine's parts see it: its size in pixels and dpi, as the
// device reports them (Platform::Screen: the device profile, a phone held
// upright, 1080 x 1920, unless the host says otherwise), and the safe area
// (the part no notch or rounded corner covers), origin at the lower-left
// corner. The safe area is a host setting of its own: the whole screen until
// one is set; a new screen size drops it, and so does an engine reset.
// Main thread only.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static Rect safeArea();

    // Sides outside the device's limits are refused (logged).
    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& area);

    // Forgets the safe area set.
    static void Reset();
};

}  // namespace Engine
