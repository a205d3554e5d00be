#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <cstddef>
#include <vector>

namespace Engine::UI {

class Canvas;
class Graphic;

// The UI's part of the frame (SystemPriority::UI): in the update phase it
// delivers the queued pointer events (EventSystem.h); in the late-update
// phase, after every component and animation has moved things, it lays out
// every active canvas and builds the draw list a renderer walks. It joins
// the frame when the first canvas is switched on.
//
// The layout pass goes down each root canvas's tree in child order: each
// rect transform is placed in its parent's rectangle (RectTransform.h), a
// layout group on it first sets its children's values, and every enabled
// graphic under an active object lands in the draw list with the alpha of
// the canvas groups above it. A canvas that overrides sorting starts a
// batch of its own; batches are ordered by sorting layer, sorting order and
// the order they were met. Inactive objects, and everything under a
// disabled canvas, are left out.
class UISystem final : public RuntimeSystem {
public:
    struct DrawItem {
        Ref<Graphic> graphic;
        Rect rect;  // screen pixels
        CanvasGroup::Effect group;
        int batch = 0;
    };
    struct Batch {
        Ref<Canvas> canvas;
        int sortingLayer = 0;
        int sortingOrder = 0;
        std::size_t first = 0;  // its items in the draw list
        std::size_t count = 0;
    };

    static UISystem& Instance();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    std::size_t canvasCount() const { return m_canvases.size(); }

    // Lays everything out now and rebuilds the draw list.
    void LayoutNow();
    // As of the last layout: in drawing order, first drawn first.
    const std::vector<DrawItem>& drawList() const { return m_drawList; }
    const std::vector<Batch>& batches() const { return m_batches; }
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

    void Visit(GameObject& object, const RectTransform::Placement& parent,
               const CanvasGroup::Effect& above, std::size_t batch, bool isRoot);

    std::vector<Canvas*> m_canvases;  // enabled ones, in the order they were switched on
    std::vector<Pending> m_pending;   // batches being built, in the order met
    std::size_t m_pendingNext = 0;    // how many of them this pass uses
    std::vector<DrawItem> m_drawList;
    std::vector<Batch> m_batches;
    std::size_t m_laidOut = 0;
};

}  // namespace Engine::UI
