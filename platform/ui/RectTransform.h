#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/Affine2D.h"

#include <vector>

namespace Engine::UI {

class UIBehaviour;
class RectTransform;

// The UI components of an object with a rect transform, in the order they
// were added; null for an object with a plain transform.
const std::vector<UIBehaviour*>* UIComponentsOf(const GameObject& g);

// The editor's anchor presets (files: "anchors": "top-stretch"): the nine
// points of the parent's rectangle, the three bands across it, the three down
// it, and the whole of it. A preset sets anchorMin, anchorMax and the pivot;
// on an axis the anchors hold fixed the pivot is that anchor's fraction, on a
// stretched axis it is the middle.
enum class AnchorPreset : int {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    TopStretch,
    MiddleStretch,
    BottomStretch,
    StretchLeft,
    StretchCenter,
    StretchRight,
    Stretch,
};

// The transform of every UI object: a rectangle placed inside its parent's.
// Make an object with one through GameObject::CreateWithTransform<RectTransform>()
// (files: "transform": {"type": "UI.RectTransform"}; children of a rect
// transform in a file are rect transforms unless they say otherwise).
//
// Placement, in the parent's units (the root canvas's units: screen pixels
// divided by its scaler's factor):
//   the anchors are two points of the parent's rectangle as fractions of it
//   (anchorMin lower-left, anchorMax upper-right; equal anchors are one
//   point); the rectangle's size is the distance between them plus
//   sizeDelta; its pivot (a fraction of its own size) sits at the point
//   between the anchors that the pivot names, moved by anchoredPosition and
//   then by the transform's localPosition (x, y: the channel animations and
//   offsets use; 0 when nothing moves it); localScale scales it about the
//   pivot, and the scale passes down to what is under it.
// Its rotation about Z (the transform's local rotation) turns the rectangle
// about its pivot when it is drawn and pressed, with everything under it;
// placement ignores it: children are placed in the unturned rectangle and
// turn with it (UISystem's draw items carry the turn as an Affine2D).
// A root canvas (Canvas.h) is placed this way inside the screen; a rect
// transform under no canvas is placed inside the screen in pixels. A plain
// transform between two rect transforms passes its parent's rectangle on.
//
// Rectangles are computed when asked (rect(), worldRect(): the parents'
// values as they are now) and for every canvas once a frame by the UI
// system, whose layout groups first set the values of their children
// (UISystem.h).
class RectTransform final : public Transform {
public:
    // Where a rectangle lands: its screen rectangle in pixels (lower-left
    // origin) and how many pixels one of its own units is.
    struct Placement {
        Rect world;
        Vector2 scale{1.0f, 1.0f};
    };

    RectTransform(Key key, GameObject& owner) : Transform(key, owner) {}

    static void RegisterType();

    const Vector2& anchorMin() const { return m_anchorMin; }
    const Vector2& anchorMax() const { return m_anchorMax; }
    const Vector2& pivot() const { return m_pivot; }
    const Vector2& sizeDelta() const { return m_sizeDelta; }
    const Vector2& anchoredPosition() const { return m_anchoredPosition; }
    void SetAnchorMin(const Vector2& v) { m_anchorMin = v; }
    void SetAnchorMax(const Vector2& v) { m_anchorMax = v; }
    void SetPivot(const Vector2& v) { m_pivot = v; }
    void SetSizeDelta(const Vector2& v) { m_sizeDelta = v; }
    void SetAnchoredPosition(const Vector2& v) { m_anchoredPosition = v; }
    // The lower-left corner's offset from anchorMin, and the upper-right's
    // from anchorMax; setting one keeps the other corner where it is.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& v);
    void SetOffsetMax(const Vector2& v);
    // Anchors (0, 0)-(1, 1), offsets 0: exactly the parent's rectangle.
    void Stretch();
    // Anchors and pivot as the preset gives them; size and position stay.
    void SetAnchorPreset(AnchorPreset preset);

    // In its own units, relative to its pivot (x, y: -pivot × size).
    Rect rect() const;
    // On the screen, in pixels.
    Rect worldRect() const { return ComputePlacement().world; }
    Placement ComputePlacement() const;
    // Where it lands inside a parent placed at `parent`.
    Placement PlaceIn(const Placement& parent) const;
    // Its turn in the screen's plane about its pivot, for the rectangle laid
    // out at `world` (screen pixels); false when it is not turned. Only the
    // part of its rotation that turns the X axis within the screen counts.
    bool TurnAt(const Rect& world, Affine2D& out) const;

    // As the UI system's last layout pass left it (for the renderer and
    // pointer routing); only objects under an active canvas are laid out.
    const Rect& layoutRect() const { return m_layoutRect; }
    const Vector2& layoutScale() const { return m_layoutScale; }

    void CopyFrom(const Transform& other) override;

    // The transform as a rect transform, or null (no RTTI: the layout pass asks often).
    static RectTransform* Of(Transform* t) {
        return t && t->maker() == &Transform::Make<RectTransform> ? static_cast<RectTransform*>(t)
                                                                  : nullptr;
    }

private:
    friend class UISystem;
    friend class UIBehaviour;
    friend const std::vector<UIBehaviour*>* UIComponentsOf(const GameObject& g);

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    Vector2 m_anchoredPosition;

    Rect m_layoutRect;
    Vector2 m_layoutScale{1.0f, 1.0f};
    // The UI components of its object, in the order they were added.
    std::vector<UIBehaviour*> m_ui;
};

}  // namespace Engine::UI
