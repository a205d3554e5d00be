#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Graphic;

// One press as the handlers see it; positions in screen pixels (lower-left origin).
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 pressPosition;
    // The top-most raycast target under the pointer, when there was one.
    Ref<GameObject> pointerCurrentRaycast;
    // The object the press went to (its down handler, else its click handler).
    Ref<GameObject> pointerPress;
};

// Implemented by components that want presses. A press goes to the nearest
// object, from the top-most raycast target under the point up through its
// parents, with an enabled component that implements the handler; every
// such component of that object gets it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
// Sent to the object the press went to, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
// Sent when the pointer is released over the object the press went to.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// Pointer routing. The top-most raycast target under a point takes the
// press: canvases by their drawing order (Canvas.h), then graphics in
// drawing order, the last drawn on top. A graphic that is not a raycast
// target, or sits under a canvas group that does not block raycasts, is
// passed over; anything else stops the press there, so a button that is
// not interactable still covers what is below it (it takes the press and
// does nothing).
//
// Hosts feed the pointer through the queue (delivered in the UI system's
// update phase, after the components' updates): the canvases are laid out
// once, then every queued down and up is routed on that layout, as the
// screen showed it. Code and tests may deliver at once: each call lays the
// canvases out first. Only UI components on rect transforms take part.
// Main thread.
class EventSystem {
public:
    static void QueuePointerDown(const Vector2& screenPoint, int pointerId = 0);
    static void QueuePointerUp(const Vector2& screenPoint, int pointerId = 0);

    static void PointerDown(const Vector2& screenPoint, int pointerId = 0);
    static void PointerUp(const Vector2& screenPoint, int pointerId = 0);
    // Down and up at one point.
    static void Click(const Vector2& screenPoint, int pointerId = 0);
    // The screen point at the middle of an object's rectangle (for tests and
    // scripted input); (-1, -1) when it has no rect transform.
    static Vector2 CenterOf(const GameObject& object);

    // The raycast target a press at the point would land on, or null.
    static Graphic* Raycast(const Vector2& screenPoint);
    // A press on that pointer is down.
    static bool IsPointerDown(int pointerId = 0);

    // The last button pressed (set on pointer down; a press on anything else clears it).
    static GameObject* currentSelectedGameObject();
    // The button a press at the point selects (an interactable one at or above what the press
    // lands on), or null: what currentSelectedGameObject becomes once a press there is
    // delivered, for a component that reads the press in its update, before the delivery.
    static GameObject* SelectableAt(const Vector2& screenPoint);
    static void SetSelectedGameObject(GameObject* object);

    // Delivers what was queued (the UI system's update).
    static void DeliverQueued();
    static void Reset();
};

}  // namespace Engine::UI
