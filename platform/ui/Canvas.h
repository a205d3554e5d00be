#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/UIBehaviour.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// A surface UI is drawn on, over the game's view: every graphic under it
// (down to the next canvas that sorts itself) is drawn in child order, and
// canvases are drawn by sorting layer, then sorting order, then the order
// they appear in the hierarchy (lower first, so higher is on top). A root
// canvas (no canvas above it) is placed on the screen by its rect
// transform, in units of its scaler's factor (CanvasScaler); a canvas under
// another is part of that one's drawing unless it overrides sorting, when
// it becomes a batch of its own with its own order. A disabled canvas hides
// (and takes no presses for) everything under it.
//
// A canvas, like every UI component, counts only on an object with a rect
// transform. Only ScreenSpaceOverlay is drawn: a root canvas in the
// ScreenSpaceCamera or WorldSpace mode would need a camera to face, so it is
// left out (not drawn, takes no presses) with one log line; a nested canvas
// goes with its root's mode, whatever its own says.
class Canvas final : public UIBehaviour {
public:
    enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    static constexpr const char* DEFAULT_SORTING_LAYER = "Default";

    Canvas() : UIBehaviour(CANVAS) {}
    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;

    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode) {
        m_renderMode = mode;
        m_refusalLogged = false;
    }
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool on) { m_overrideSorting = on; }
    const std::string& sortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name) { m_sortingLayerName = std::move(name); }

    // No enabled canvas above it (inactive objects not counted).
    bool isRootCanvas() const;
    // The root canvas it is drawn with (itself when it is one).
    Canvas* rootCanvas() const;
    // Pixels per canvas unit: its root's scaler's factor (1 without a scaler).
    float scaleFactor() const;

    // The object carries an enabled canvas and no active object above it does.
    static bool IsRootCanvasObject(const GameObject& object);
    // Of the object's root canvas; 1 when it is under none.
    static float ScaleFactorOf(const GameObject& object);
    // The nearest enabled canvas at or above the object, or null.
    static Canvas* Of(const GameObject& object);

    // Sorting layers, lowest first; names not listed sort as "Default".
    // A project setting; an engine reset puts back {"Default"}.
    static void SetSortingLayers(std::vector<std::string> names);
    // Puts a layer above all listed ones, unless it is listed already.
    static void AddSortingLayer(std::string name);
    static int SortingLayerIndex(std::string_view name);

private:
    friend class UISystem;

    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    bool m_refusalLogged = false;  // its render mode was refused once already
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    std::string m_sortingLayerName = DEFAULT_SORTING_LAYER;
};

// How a root canvas's units relate to the screen's pixels. ConstantPixelSize
// uses its scale factor as it is; ScaleWithScreenSize makes the reference
// resolution fit the screen, weighing width against height by
// matchWidthOrHeight (0: width decides, 1: height decides; between, on a
// logarithmic scale).
class CanvasScaler final : public UIBehaviour {
public:
    enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    CanvasScaler() : UIBehaviour(OTHER) {}
    static void RegisterType();

    ScaleMode uiScaleMode() const { return m_uiScaleMode; }
    void SetUIScaleMode(ScaleMode mode) { m_uiScaleMode = mode; }
    const Vector2& referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(const Vector2& r) { m_referenceResolution = r; }
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float m) { m_matchWidthOrHeight = m; }
    void SetScaleFactor(float f) { m_scaleFactor = f; }

    // Pixels per canvas unit on the current screen (never 0 or negative: 1 then).
    float scaleFactor() const;

private:
    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float m_scaleFactor = 1.0f;
    Vector2 m_referenceResolution{1080.0f, 1920.0f};
    float m_matchWidthOrHeight = 0.0f;
};

}  // namespace Engine::UI
