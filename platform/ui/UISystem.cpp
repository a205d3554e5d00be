#include "platform/ui/UISystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <numeric>

namespace Engine::UI {

namespace {

float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

}  // namespace

UISystem& UISystem::Instance() {
    static UISystem* system = [] {
        static UISystem s;
        Runtime::AddSystem(s, SystemPriority::UI);
        return &s;
    }();
    return *system;
}

void UISystem::AddCanvas(Canvas& canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) == m_canvases.end())
        m_canvases.push_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    std::erase(m_canvases, &canvas);
}

void UISystem::OnUpdate() {
    EventSystem::DeliverQueued();
}

void UISystem::OnLateUpdate() {
    LayoutNow();
}

void UISystem::OnReset() {
    m_canvases.clear();
    m_pending.clear();
    m_drawList.clear();
    m_batches.clear();
    m_laidOut = 0;
    EventSystem::Reset();
    Canvas::SetSortingLayers({Canvas::DEFAULT_SORTING_LAYER});
}

void UISystem::LayoutNow() {
    for (Pending& p : m_pending)
        p.items.clear();
    m_pendingNext = 0;
    m_laidOut = 0;
    const Rect screen(0.0f, 0.0f, static_cast<float>(Screen::width()),
                      static_cast<float>(Screen::height()));
    // Copied: a layout group could switch a canvas on or off (it never should).
    const std::vector<Canvas*> canvases = m_canvases;
    for (Canvas* c : canvases) {
        if (!c->IsAlive() || !c->gameObject().activeInHierarchy() || !c->isRootCanvas()) continue;
        const std::size_t index = m_pendingNext++;
        if (index == m_pending.size()) m_pending.emplace_back();
        m_pending[index].canvas = c;
        m_pending[index].sortingLayer = Canvas::SortingLayerIndex(c->sortingLayerName());
        m_pending[index].sortingOrder = c->sortingOrder();
        // Nested canvases that sort themselves add their batches as they are met.
        Visit(c->gameObject(), {screen, Vector2::one() * c->scaleFactor()}, CanvasGroup::Effect{},
              index, true);
    }
    // Drawing order: sorting layer, then sorting order, then as met.
    std::vector<std::size_t> order(m_pendingNext);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const Pending& x = m_pending[a];
        const Pending& y = m_pending[b];
        if (x.sortingLayer != y.sortingLayer) return x.sortingLayer < y.sortingLayer;
        return x.sortingOrder < y.sortingOrder;
    });
    m_drawList.clear();
    m_batches.clear();
    for (std::size_t i : order) {
        Pending& p = m_pending[i];
        Batch b;
        b.canvas = p.canvas;
        b.sortingLayer = p.sortingLayer;
        b.sortingOrder = p.sortingOrder;
        b.first = m_drawList.size();
        b.count = p.items.size();
        const int batchIndex = static_cast<int>(m_batches.size());
        for (DrawItem& item : p.items) {
            item.batch = batchIndex;
            m_drawList.push_back(std::move(item));
        }
        p.items.clear();
        m_batches.push_back(std::move(b));
    }
    // Unused batches keep their storage for the next pass, not their canvas.
    for (Pending& p : m_pending)
        p.canvas.Reset();
}

void UISystem::Visit(GameObject& object, const RectTransform::Placement& parent,
                     const CanvasGroup::Effect& above, std::size_t batch, bool isRoot) {
    RectTransform* rt = RectTransform::Of(&object.transform());
    RectTransform::Placement here = parent;
    CanvasGroup::Effect effect = above;
    if (rt) {
        // One look at each UI component: what this node is.
        Canvas* canvas = nullptr;
        bool disabledCanvas = false;
        const CanvasGroup* group = nullptr;
        HorizontalOrVerticalLayoutGroup* layout = nullptr;
        for (UIBehaviour* ui : rt->m_ui) {
            switch (ui->kind()) {
                case UIBehaviour::CANVAS:
                    if (ui->enabled()) {
                        canvas = static_cast<Canvas*>(ui);
                    } else {
                        disabledCanvas = true;
                    }
                    break;
                case UIBehaviour::CANVAS_GROUP:
                    if (!group && ui->enabled()) group = static_cast<const CanvasGroup*>(ui);
                    break;
                case UIBehaviour::LAYOUT_GROUP:
                    if (!layout && ui->enabled())
                        layout = static_cast<HorizontalOrVerticalLayoutGroup*>(ui);
                    break;
                default:
                    break;
            }
        }
        if (disabledCanvas && !canvas) return;  // hidden with all it holds
        here = rt->PlaceIn(parent);
        rt->m_layoutRect = here.world;
        rt->m_layoutScale = here.scale;
        ++m_laidOut;
        if (canvas && !isRoot && canvas->overrideSorting()) {
            const std::size_t index = m_pendingNext++;
            if (index == m_pending.size()) m_pending.emplace_back();
            Pending& p = m_pending[index];
            p.canvas = canvas;
            p.sortingLayer = Canvas::SortingLayerIndex(canvas->sortingLayerName());
            p.sortingOrder = canvas->sortingOrder();
            batch = index;
        }
        if (group) effect = group->Apply(above);
        if (layout) {
            layout->Arrange({SafeDivide(here.world.width, here.scale.x),
                             SafeDivide(here.world.height, here.scale.y)});
        }
        std::vector<DrawItem>& items = m_pending[batch].items;
        for (UIBehaviour* ui : rt->m_ui) {
            if (ui->kind() == UIBehaviour::GRAPHIC && ui->enabled())
                items.push_back(
                    DrawItem{Ref<Graphic>(static_cast<Graphic*>(ui)), here.world, effect, 0});
        }
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        if (!child.activeSelf() || child.IsPendingDestroy()) continue;
        Visit(child, here, effect, batch, false);
    }
}

}  // namespace Engine::UI
