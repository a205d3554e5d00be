/*
 * Works out a centred viewport once, on the first frame, and hands it to the camera; separate
 * helpers test how tall the screen is.
 */
#include "gameplay/common/CameraAutoFit.h"

#include "platform/camera/Camera.h"
#include "platform/engine/Screen.h"

namespace ZBGameplay {

Engine::Rect CameraAutoFit::FitViewport(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    // Above 1 the screen is wider than the reference, below 1 narrower. The casts avoid integer
    // division, which would turn 1080 by 2400 into 0.
    const float a =
        (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) / REFERENCE_ASPECT;
    // 1080 by 2400: 0.45 / 0.561 gives a = 0.802, so the height is 0.802 and y is 0.099.
    if (a < 1.0f) return {0.0f, (1.0f - a) / 2.0f, 1.0f, a};
    // 1536 by 2048: a = 1.337, so the width is 0.748 and x is 0.126. An exact match, a = 1, gives
    // the whole screen.
    return {(1.0f - 1.0f / a) / 2.0f, 0.0f, 1.0f / a, 1.0f};
}

void CameraAutoFit::OnFirstFrame() {
    m_viewport = FitViewport(Engine::Screen::width(), Engine::Screen::height());
    if (auto* camera = GetComponent<Engine::Camera>()) camera->SetRect(m_viewport);
}

bool CameraUtils::PlayingOnLargeDevice(int screenWidth, int screenHeight) {
    // Keeps a zero width out of the division. 1080 by 1920 gives 1.78 and false, 1080 by 2400
    // gives 2.22 and true.
    if (screenWidth <= 0) return false;
    return static_cast<float>(screenHeight) / static_cast<float>(screenWidth) > STANDARD_ASPECT;
}

bool CameraUtils::PlayingOnLargeDevice() {
    return PlayingOnLargeDevice(Engine::Screen::width(), Engine::Screen::height());
}

}  // namespace ZBGameplay
