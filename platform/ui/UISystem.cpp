/*
 * Lays out the active root canvases at each late update and turns the result into draw items in
 * drawing order. LayoutNow sends Visit down each canvas's tree; Visit collects items per batch in
 * m_pending and masks in m_clips, and LayoutNow then sorts the batches and moves their items into
 * m_drawList. BuildDrawList later replays those items into a renderer's list, checking afresh
 * which graphics still draw. Items name masks by index and batches name items by position, so
 * these lists are valid only together, as one pass left them.
 */
#include "platform/ui/UISystem.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace Engine::UI {

namespace {

// Used to turn screen pixels into canvas units: 300 pixels at scale 2 are 150 units. A scale of 0
// gives a size of 0, not infinity or NaN.
float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

// Rectangles that do not meet give an empty one, not a negative size: 0 to 30 against 50 to 80
// gives x0 = 50 and x1 = 30, and the far edge is raised to 50.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
    const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Negated so that a NaN size counts as empty.
bool IsEmpty(const Rect& r) {
    return !(r.width > 0.0f && r.height > 0.0f);
}

const char* ModeName(Canvas::RenderMode mode) {
    switch (mode) {
        case Canvas::RenderMode::ScreenSpaceOverlay:
            return "ScreenSpaceOverlay";
        case Canvas::RenderMode::ScreenSpaceCamera:
            return "ScreenSpaceCamera";
        case Canvas::RenderMode::WorldSpace:
            return "WorldSpace";
    }
    return "unknown";
}

}  // namespace

UISystem& UISystem::Instance() {
    // The initialiser runs on the first call only, so the system is added to the runtime once.
    static UISystem* system = [] {
        static UISystem s;
        Runtime::AddSystem(s, SystemPriority::UI);
        return &s;
    }();
    return *system;
}

void UISystem::AddCanvas(Canvas& canvas) {
    // A canvas added twice keeps its first place. The order matters: it settles ties between root
    // canvases of equal sorting.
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

// m_pendingNext needs no reset here, as LayoutNow zeroes it before use.
void UISystem::OnReset() {
    m_canvases.clear();
    m_pending.clear();
    m_drawList.clear();
    m_batches.clear();
    m_clips.clear();
    m_laidOut = 0;
    EventSystem::Reset();
    SpriteSheet::ClearLoaded();
    Canvas::SetSortingLayers({Canvas::DEFAULT_SORTING_LAYER});
}

void UISystem::LayoutNow() {
    // Only the items go; the slots and their storage are used again.
    for (Pending& p : m_pending)
        p.items.clear();
    m_pendingNext = 0;
    m_laidOut = 0;
    m_clips.clear();
    const Rect screen(0.0f, 0.0f, static_cast<float>(Screen::width()),
                      static_cast<float>(Screen::height()));
    // Copied: a layout group could switch a canvas on or off (it never should).
    const std::vector<Canvas*> canvases = m_canvases;
    for (Canvas* c : canvases) {
        // Nested canvases are passed over here, since Visit reaches them through their root's
        // tree.
        if (!c->IsAlive() || !c->gameObject().activeInHierarchy() || !c->isRootCanvas()) continue;
        if (Refused(*c)) continue;
        // The batch is handed on by index: a nested canvas may grow m_pending and move its
        // elements, which would leave a reference dangling.
        const std::size_t index = m_pendingNext++;
        if (index == m_pending.size()) m_pending.emplace_back();
        m_pending[index].canvas = c;
        m_pending[index].sortingLayer = Canvas::SortingLayerIndex(c->sortingLayerName());
        m_pending[index].sortingOrder = c->sortingOrder();
        // Nested canvases that sort themselves add their batches as they are met.
        Above top;
        // The root is placed as if the whole screen were its parent: 1920 pixels at a scale factor
        // of 2 count as 960 units.
        top.placement = {screen, Vector2::one() * c->scaleFactor()};
        Visit(c->gameObject(), top, index, true);
    }
    // Drawing order: sorting layer, then sorting order, then as met.
    std::vector<std::size_t> order(m_pendingNext);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that equals keep the order they were met in: canvases with sorting orders 1, 0, 1
    // in one layer are drawn second, first, third.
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
            // Visit left 0 here, since a batch's final number is known only after the sort.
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

bool UISystem::Refused(Canvas& canvas) {
    const Canvas::RenderMode mode = canvas.renderMode();
    if (mode == Canvas::RenderMode::ScreenSpaceOverlay) return false;
    // This runs on every pass; the flag on the canvas keeps the warning to one.
    if (!canvas.m_refusalLogged) {
        canvas.m_refusalLogged = true;
        Platform::Log::Warning("ui",
                               "canvas '{}': the {} render mode needs a camera for the UI to face; "
                               "only ScreenSpaceOverlay is drawn, so it is left out",
                               canvas.gameObject().name(), ModeName(mode));
    }
    return true;
}

// Works in a fixed order: look at the node's components, fit its size, place it, arrange its
// children, record its graphics, then go down. `here` is a copy of `above` with this node's share
// added, so nothing it sets reaches its siblings. An object without a rect transform hands `above`
// on as it is, and its children are placed in the nearest rect transform over it.
void UISystem::Visit(GameObject& object, const Above& above, std::size_t batch, bool isRoot) {
    RectTransform* rt = RectTransform::Of(&object.transform());
    Above here = above;
    if (rt) {
        // One look at each UI component: what this node is.
        Canvas* canvas = nullptr;
        bool disabledCanvas = false;
        const CanvasGroup* group = nullptr;
        LayoutController* layout[2] = {nullptr, nullptr};  // a node needs one group, one fitter
        int layouts = 0;
        bool mask = false;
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
                    // The first enabled group counts; later ones on the same node are ignored.
                    if (!group && ui->enabled()) group = static_cast<const CanvasGroup*>(ui);
                    break;
                case UIBehaviour::LAYOUT_GROUP:
                    if (layouts < 2 && ui->enabled())
                        layout[layouts++] = static_cast<LayoutController*>(ui);
                    break;
                case UIBehaviour::MASK:
                    mask = mask || ui->enabled();
                    break;
                default:
                    break;
            }
        }
        if (disabledCanvas && !canvas) return;  // hidden with all it holds
        // Before PlaceIn, so that the node is placed with the size a fitter gives it. The parent's
        // size is passed in canvas units.
        for (int i = 0; i < layouts; ++i) {
            const Rect& parent = above.placement.world;
            layout[i]->FitSelf(*rt, {SafeDivide(parent.width, above.placement.scale.x),
                                     SafeDivide(parent.height, above.placement.scale.y)});
        }
        here.placement = rt->PlaceIn(above.placement);
        const Rect& world = here.placement.world;
        rt->m_layoutRect = world;
        rt->m_layoutScale = here.placement.scale;
        ++m_laidOut;
        // The root already has its batch from LayoutNow. From here `batch` names the new one, so
        // this node's graphics and those below it go there, until a deeper canvas overrides
        // sorting again.
        if (canvas && !isRoot && canvas->overrideSorting()) {
            const std::size_t index = m_pendingNext++;
            if (index == m_pending.size()) m_pending.emplace_back();
            Pending& p = m_pending[index];
            p.canvas = canvas;
            p.sortingLayer = Canvas::SortingLayerIndex(canvas->sortingLayerName());
            p.sortingOrder = canvas->sortingOrder();
            batch = index;
        }
        if (group) here.group = group->Apply(above.group);
        // After placement, as it needs the node's own size, and before the children are visited,
        // so that they are placed by the values it sets.
        for (int i = 0; i < layouts; ++i) {
            layout[i]->Arrange({SafeDivide(world.width, here.placement.scale.x),
                                SafeDivide(world.height, here.placement.scale.y)});
        }
        // Without a turn of its own, the node keeps the map from above.
        if (Affine2D turn; rt->TurnAt(world, turn)) here.map = above.map * turn;
        // Taken only after m_pending may have grown above, and not used once the children are
        // visited, as they may grow it again.
        std::vector<DrawItem>& items = m_pending[batch].items;
        for (UIBehaviour* ui : rt->m_ui) {
            // A graphic gets its own node's group but the clip from above: a mask on the same node
            // cuts only what lies below it.
            if (ui->kind() == UIBehaviour::GRAPHIC && ui->enabled())
                items.push_back(DrawItem{Ref<Graphic>(static_cast<Graphic*>(ui)), world, here.group,
                                         0, here.map, here.placement.scale.y, above.clip});
        }
        if (mask) {
            Clip c;
            // A clip is an upright rectangle: a square of 100 by 100 turned by 45 degrees clips to
            // its bounds, about 141 by 141.
            c.rect = here.map.Bounds(world);
            // The parent's inForce is already cut by the masks over it, so one intersection is
            // enough: 50 to 150 under 0 to 100 leaves 50 to 100.
            c.inForce = above.clip >= 0 ? Intersect(c.rect, m_clips[above.clip].inForce) : c.rect;
            // A parent's index is lower than its child's, so following parents upwards ends at -1.
            c.parent = above.clip;
            here.clip = static_cast<int>(m_clips.size());
            m_clips.push_back(c);
        }
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        // activeSelf is enough, since the pass comes down only through active objects.
        if (!child.activeSelf() || child.IsPendingDestroy()) continue;
        Visit(child, here, batch, false);
    }
}

void UISystem::BuildDrawList(DrawList& out, float outputScale) const {
    out.Clear();
    // The masks whose clips are pushed, outermost first, and those an item needs.
    std::vector<int> open;
    std::vector<int> wanted;
    for (const DrawItem& item : m_drawList) {
        // Graphics may have changed since the layout, so each is checked again. Skipped items
        // leave before the clip work and cause no pushes or pops.
        const Graphic* g = item.graphic.Get();
        if (!g || !g->isActiveAndEnabled() || !g->Draws() || !(item.group.alpha > 0.0f)) continue;
        if (item.clip >= 0 && IsEmpty(m_clips[item.clip].inForce)) continue;
        // Comparing the innermost masks is enough, as the chain of parents follows from each.
        if (item.clip != (open.empty() ? -1 : open.back())) {
            wanted.clear();
            for (int c = item.clip; c >= 0; c = m_clips[c].parent)
                wanted.push_back(c);
            std::reverse(wanted.begin(), wanted.end());
            // Masks common to both chains stay pushed: with 0, 1 open and 0, 2 wanted, 1 is popped
            // and 2 is pushed.
            std::size_t shared = 0;
            while (shared < open.size() && shared < wanted.size() && open[shared] == wanted[shared])
                ++shared;
            for (; open.size() > shared; open.pop_back())
                out.PopClip();
            for (std::size_t i = shared; i < wanted.size(); ++i) {
                // The mask's own rectangle goes in, not inForce, as the masks around it are
                // already pushed.
                out.PushClip(m_clips[wanted[i]].rect);
                open.push_back(wanted[i]);
            }
        }
        DrawContext context;
        context.rect = item.rect;
        context.alpha = item.group.alpha;
        context.unitScale = item.unitScale;
        context.outputScale = outputScale;
        std::copy(std::begin(item.map.m), std::end(item.map.m), context.m);
        g->PopulateDrawList(out, context);
    }
    // Closes what the last drawn item left open, so that pushes and pops balance.
    for (; !open.empty(); open.pop_back())
        out.PopClip();
}

}  // namespace Engine::UI
