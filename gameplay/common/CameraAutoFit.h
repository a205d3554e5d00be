#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"

namespace ZBGameplay {

// Fits the camera on its object to the reference aspect ratio (width over
// height, REFERENCE_ASPECT): a narrower screen gets bars above and below, a
// wider one bars left and right.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame  works out the viewport for the screen as it is and gives it
//                 to the camera on the same object (kept in viewport() too).
class CameraAutoFit final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.CameraAutoFit";
    static constexpr float REFERENCE_ASPECT = 0.56097174f;
    static void RegisterType();

    void OnFirstFrame() override;

    // The viewport (fractions of the screen from the lower left) for a screen
    // of that size; the whole screen for an empty one.
    static Engine::Rect FitViewport(int screenWidth, int screenHeight);
    const Engine::Rect& viewport() const { return m_viewport; }

private:
    Engine::Rect m_viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

// Screen helpers for cameras.
class CameraUtils {
public:
    CameraUtils() = delete;
    static constexpr float STANDARD_ASPECT = 1.8f;

    // A screen taller than STANDARD_ASPECT times its width.
    static bool PlayingOnLargeDevice();
    static bool PlayingOnLargeDevice(int screenWidth, int screenHeight);
};

}  // namespace ZBGameplay
