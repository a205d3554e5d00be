#include "platform/engine/Screen.h"

#include "platform/device/Log.h"

#include <cmath>
#include <optional>

namespace Engine {

namespace {

int s_width = Screen::DEFAULT_WIDTH;
int s_height = Screen::DEFAULT_HEIGHT;
float s_dpi = Screen::DEFAULT_DPI;
std::optional<Rect> s_safeArea;

}  // namespace

int Screen::width() {
    return s_width;
}

int Screen::height() {
    return s_height;
}

float Screen::dpi() {
    return s_dpi;
}

Rect Screen::safeArea() {
    return s_safeArea.value_or(
        Rect(0.0f, 0.0f, static_cast<float>(s_width), static_cast<float>(s_height)));
}

void Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1) {
        Platform::Log::Warning("engine", "screen size {}x{} refused", width, height);
        return;
    }
    s_width = width;
    s_height = height;
    s_safeArea.reset();
}

void Screen::SetSafeArea(const Rect& area) {
    s_safeArea = area;
}

void Screen::SetDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0.0f) {
        Platform::Log::Warning("engine", "screen dpi {} refused", dpi);
        return;
    }
    s_dpi = dpi;
}

void Screen::Reset() {
    s_width = DEFAULT_WIDTH;
    s_height = DEFAULT_HEIGHT;
    s_dpi = DEFAULT_DPI;
    s_safeArea.reset();
}

}  // namespace Engine
