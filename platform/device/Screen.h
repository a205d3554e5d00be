#pragma once

namespace Platform {

// The screen the game draws on, in pixels. A host setting kept in the device
// profile: the headless host uses the profile's size (1080 x 1920, portrait,
// by default); a window host sets its window's size.
class Screen {
public:
    static int width();
    static int height();
    // Dots per inch; 0 when unknown.
    static float dpi();
    // Sides outside 1..DeviceProfile::MAX_SCREEN_SIDE are refused (logged).
    static bool SetSize(int width, int height);
};

}  // namespace Platform
