#pragma once

#include "platform/engine/Rect.h"

namespace Engine {

// The device's screen as the host reports it: its size in pixels and the
// safe area (the part not covered by a notch or rounded corners), both with
// the origin at the lower-left corner. Headless, it is a phone held upright:
// 1080 x 1920, all of it safe, until the host (or a test) says otherwise.
// An engine reset puts it back. Main thread only.
class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 1080;
    static constexpr int DEFAULT_HEIGHT = 1920;
    static constexpr float DEFAULT_DPI = 420.0f;

    static int width();
    static int height();
    static float dpi();
    // The whole screen unless SetSafeArea said otherwise.
    static Rect safeArea();

    // Sizes below 1 pixel are refused (logged). The safe area is kept as
    // given; one set before is dropped back to the whole screen.
    static void SetResolution(int width, int height);
    static void SetSafeArea(const Rect& area);
    static void SetDpi(float dpi);

    static void Reset();
};

}  // namespace Engine
