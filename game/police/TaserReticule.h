#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

namespace Engine::UI {
class RectTransform;
}

// The aiming mark at the screen's centre in taser mode. The game screen
// shows it when taser mode starts and hides it at the hit. It is on target
// exactly when a shot would hit: both ask TaserCop's one test.
//
// Life cycle, as Engine::Component, and:
//   OnCreate  takes its own rectangle.
class TaserReticule final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TaserReticule";
    static void RegisterType();

    // Declared for callers that look the reticule up; nothing sets it.
    static TaserReticule* Instance() { return s_instance; }

    void OnCreate() override;

    // Where the mark is, in screen pixels: its laid-out rectangle's middle on
    // an overlay canvas, else its position through the main camera.
    Engine::Vector2 ScreenPosition() const;

    // A shot now, along the main camera's view, would hit a target.
    static bool OnTarget();

private:
    static inline TaserReticule* s_instance = nullptr;

    Engine::UI::RectTransform* m_rectTransform = nullptr;
};
