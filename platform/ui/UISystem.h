#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/ui/Affine2D.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <cstddef>
#include <vector>

namespace Engine::UI {

class Canvas;
class DrawList;
class Graphic;

// The UI's part of the frame (SystemPriority::UI): in the update phase it
// delivers the queued pointer events (EventSystem.h); in the late-update
// phase, after every component and animation has moved things, it lays out
// every active canvas into the list of draw items that pointer routing and
// drawing walk. It joins the frame when the first canvas is switched on.
//
// The layout pass goes down each root canvas's tree in child order: each
// rect transform is sized by a content size fitter on it, placed in its
// parent's rectangle (RectTransform.h), a layout group on it then sets its
// children's values (LayoutController.h), and every enabled
// graphic under an active object becomes a draw item with the alpha of the
// canvas groups above it, the turn of the rect transforms above it and its
// own (Affine2D), and the masks over it (RectMask). A canvas that overrides
// sorting starts a batch of its own; batches are ordered by sorting layer,
// sorting order and the order they were met. Inactive objects, and
// everything under a disabled canvas, are left out; so are root canvases in
// the Camera and WorldSpace render modes (Canvas.h).
//
// The draw list a renderer takes (DrawList.h) is built from the items only
// when a frame is drawn (BuildDrawList): a headless frame never pays for
// the graphics' shapes.
class UISystem final : public RuntimeSystem {
public:
    struct DrawItem {
        Ref<Graphic> graphic;
        Rect rect;  // screen pixels, as laid out before any turn
        CanvasGroup::Effect group;
        int batch = 0;
        Affine2D map;            // takes `rect` to where it shows on screen
        float unitScale = 1.0f;  // screen pixels per unit of its canvas (vertical)
        int clip = -1;           // the innermost mask over it (clips()), or -1
    };
    struct Batch {
        Ref<Canvas> canvas;
        int sortingLayer = 0;
        int sortingOrder = 0;
        std::size_t first = 0;  // its items in the draw list
        std::size_t count = 0;
    };
    // A mask's clip as the last layout left it.
    struct Clip {
        Rect rect;        // its rectangle's screen bounds (turned: the bounds of the turned one)
        Rect inForce;     // `rect` cut by every mask above it (empty: nothing shows)
        int parent = -1;  // the mask above it, or -1
    };

    static UISystem& Instance();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    std::size_t canvasCount() const { return m_canvases.size(); }
    // The enabled canvases, in the order they were switched on.
    const std::vector<Canvas*>& canvases() const { return m_canvases; }

    // Lays everything out now and rebuilds the draw items.
    void LayoutNow();
    // As of the last layout: in drawing order, first drawn first.
    const std::vector<DrawItem>& drawList() const { return m_drawList; }
    const std::vector<Batch>& batches() const { return m_batches; }
    const std::vector<Clip>& clips() const { return m_clips; }
    // The last layout's drawing: `out` is cleared (its storage kept), then
    // every drawn item's graphic adds its shapes (Graphic::PopulateDrawList)
    // in drawing order, with a PushClip / PopClip pair around each run of
    // items under a mask (nested as the masks are). Graphics that are gone,
    // disabled, draw nothing or sit under a group of alpha 0 are skipped, as
    // is everything under a mask that lets nothing through. `outputScale` is
    // the target's pixels per screen pixel, passed on to the graphics.
    void BuildDrawList(DrawList& out, float outputScale) const;
    // Rect transforms placed by the last layout.
    std::size_t laidOutCount() const { return m_laidOut; }

    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnReset() override;

private:
    UISystem() = default;

    struct Pending {
        Ref<Canvas> canvas;
        int sortingLayer = 0;
        int sortingOrder = 0;
        std::vector<DrawItem> items;
    };

    // What the nodes above a node hand down to it.
    struct Above {
        RectTransform::Placement placement;
        CanvasGroup::Effect group;
        Affine2D map;
        int clip = -1;
    };

    void Visit(GameObject& object, const Above& above, std::size_t batch, bool isRoot);
    // Leaves the root canvas out when its render mode cannot be drawn here.
    static bool Refused(Canvas& canvas);

    std::vector<Canvas*> m_canvases;  // enabled ones, in the order they were switched on
    std::vector<Pending> m_pending;   // batches being built, in the order met
    std::size_t m_pendingNext = 0;    // how many of them this pass uses
    std::vector<DrawItem> m_drawList;
    std::vector<Batch> m_batches;
    std::vector<Clip> m_clips;
    std::size_t m_laidOut = 0;
};

}  // namespace Engine::UI
