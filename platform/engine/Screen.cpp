/*
 * Passes size and dpi questions straight to the device layer and keeps one setting of its own, an
 * optional safe area that falls back to the full screen.
 */
#include "platform/engine/Screen.h"

#include "platform/device/Screen.h"

#include <optional>

namespace Engine {

namespace {

std::optional<Rect> s_safeArea;

}  // namespace

int Screen::width() {
    return Platform::Screen::width();
}

int Screen::height() {
    return Platform::Screen::height();
}

float Screen::dpi() {
    return Platform::Screen::dpi();
}

Rect Screen::safeArea() {
    return s_safeArea.value_or(
        Rect(0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())));
}

void Screen::SetResolution(int width, int height) {
    // The safe area goes only when the device takes the new size.
    if (Platform::Screen::SetSize(width, height)) s_safeArea.reset();
}

void Screen::SetSafeArea(const Rect& area) {
    s_safeArea = area;
}

void Screen::Reset() {
    s_safeArea.reset();
}

}  // namespace Engine
