/*
 * Reads and changes the screen fields of the device profile through Device::EditProfile, keeping
 * no copy of its own.
 */
#include "platform/device/Screen.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace Platform {

namespace {

// Reads one field without copying the whole profile (asked every frame).
template <class T>
T ReadField(T DeviceProfile::*field) {
    T value{};
    Device::EditProfile([&](DeviceProfile& p) { value = p.*field; });
    return value;
}

}  // namespace

int Screen::width() {
    return ReadField(&DeviceProfile::screenWidth);
}

int Screen::height() {
    return ReadField(&DeviceProfile::screenHeight);
}

float Screen::dpi() {
    return ReadField(&DeviceProfile::screenDpi);
}

bool Screen::SetSize(int width, int height) {
    auto fits = [](int side) { return side >= 1 && side <= DeviceProfile::MAX_SCREEN_SIDE; };
    // Both sides are checked before either is stored, so a refused 0x1920 leaves the old size
    // whole.
    if (!fits(width) || !fits(height)) {
        Log::Warning("device", "screen size {}x{} refused", width, height);
        return false;
    }
    // One edit sets both sides, so width and height change together.
    Device::EditProfile([&](DeviceProfile& p) {
        p.screenWidth = width;
        p.screenHeight = height;
    });
    return true;
}

}  // namespace Platform
