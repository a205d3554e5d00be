#include "platform/ui/EventSystem.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <map>
#include <optional>
#include <vector>

namespace Engine::UI {

namespace {

struct Queued {
    bool down;
    Vector2 point;
    int pointerId;
};

struct Press {
    PointerEventData data;
};

std::vector<Queued>& Queue() {
    static std::vector<Queued> queue;
    return queue;
}

std::map<int, Press>& Presses() {
    static std::map<int, Press> presses;
    return presses;
}

Ref<GameObject>& Selected() {
    static Ref<GameObject> selected;
    return selected;
}

// The nearest object at or above `from` with an enabled component that is a H.
template <class H>
GameObject* HandlerObject(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        for (std::size_t i = 0; i < g.componentCount(); ++i) {
            Component* c = g.GetComponentAt(i);
            if (c && c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return &g;
        }
    }
    return nullptr;
}

// Every enabled H on the object, in the order they were added; each call may
// change the object, so they are gathered first and checked before each call.
template <class H, class F>
void SendTo(GameObject* object, F&& call) {
    if (!object) return;
    std::vector<Ref<Component>> handlers;
    for (std::size_t i = 0; i < object->componentCount(); ++i) {
        Component* c = object->GetComponentAt(i);
        if (c && dynamic_cast<H*>(c)) handlers.emplace_back(c);
    }
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<H*>(c));
    }
}

// The top-most target in the draw list as the last layout left it. A press
// is taken back through a turned item's map into its unturned rectangle,
// and must fall inside every mask above the item.
Graphic* RaycastLaidOut(const Vector2& screenPoint) {
    const UISystem& ui = UISystem::Instance();
    const auto& list = ui.drawList();
    const auto& clips = ui.clips();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (!g || !g->raycastTarget() || !it->group.blocksRaycasts) continue;
        if (it->clip >= 0 &&
            !clips[static_cast<std::size_t>(it->clip)].inForce.Contains(screenPoint))
            continue;
        const Vector2 local =
            it->map.IsIdentity() ? screenPoint : it->map.Inverse().Map(screenPoint);
        if (!it->rect.Contains(local) || !g->IsRaycastLocationValid(local)) continue;
        return g;
    }
    return nullptr;
}

// The object a press whose handler is `target` selects: an interactable button, else none.
GameObject* SelectableOf(GameObject* target) {
    if (!target) return nullptr;
    const auto* button = target->GetComponent<Button>();
    return button && button->IsInteractable() ? target : nullptr;
}

GameObject* PressTarget(GameObject* over) {
    GameObject* target = HandlerObject<IPointerDownHandler>(over);
    return target ? target : HandlerObject<IPointerClickHandler>(over);
}

void Down(const Vector2& screenPoint, int pointerId) {
    detail::World::Scope scope;
    Graphic* hit = RaycastLaidOut(screenPoint);
    GameObject* over = hit ? &hit->gameObject() : nullptr;
    PointerEventData data;
    data.pointerId = pointerId;
    data.position = screenPoint;
    data.pressPosition = screenPoint;
    data.pointerCurrentRaycast = over;
    GameObject* target = PressTarget(over);
    data.pointerPress = target;
    Presses()[pointerId] = Press{data};
    // The button pressed becomes the selected object; anything else clears it.
    Selected() = SelectableOf(target);
    // Sounds the handlers start are the press's.
    std::optional<AudioSystem::StartedBy> by;
    if (target) by.emplace("press " + AudioSystem::ObjectPath(*target));
    SendTo<IPointerDownHandler>(HandlerObject<IPointerDownHandler>(over),
                                [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void Up(const Vector2& screenPoint, int pointerId) {
    detail::World::Scope scope;
    auto it = Presses().find(pointerId);
    if (it == Presses().end()) return;
    PointerEventData data = it->second.data;
    Presses().erase(it);
    data.position = screenPoint;
    GameObject* pressed = data.pointerPress.Get();
    std::optional<AudioSystem::StartedBy> by;
    if (pressed) by.emplace("press " + AudioSystem::ObjectPath(*pressed));
    SendTo<IPointerUpHandler>(pressed, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Where it was released, on the same layout as the press: an up handler's
    // changes show from the next layout on.
    Graphic* hit = RaycastLaidOut(screenPoint);
    GameObject* over = hit ? &hit->gameObject() : nullptr;
    data.pointerCurrentRaycast = over;
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(over);
    if (pressed && clickTarget == pressed && data.pointerPress) {
        SendTo<IPointerClickHandler>(pressed,
                                     [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
}

}  // namespace

Graphic* EventSystem::Raycast(const Vector2& screenPoint) {
    UISystem::Instance().LayoutNow();
    return RaycastLaidOut(screenPoint);
}

void EventSystem::PointerDown(const Vector2& screenPoint, int pointerId) {
    UISystem::Instance().LayoutNow();
    Down(screenPoint, pointerId);
}

void EventSystem::PointerUp(const Vector2& screenPoint, int pointerId) {
    if (!IsPointerDown(pointerId)) return;
    UISystem::Instance().LayoutNow();
    Up(screenPoint, pointerId);
}

void EventSystem::Click(const Vector2& screenPoint, int pointerId) {
    PointerDown(screenPoint, pointerId);
    PointerUp(screenPoint, pointerId);
}

Vector2 EventSystem::CenterOf(const GameObject& object) {
    const auto* rt = RectTransform::Of(const_cast<Transform*>(&object.transform()));
    if (!rt) return {-1.0f, -1.0f};
    // The middle moves with every turn about a pivot at or above it, innermost first.
    Vector2 p = rt->worldRect().center();
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const auto* up = RectTransform::Of(const_cast<Transform*>(t));
        if (!up) continue;
        Affine2D turn;
        if (up->TurnAt(up->worldRect(), turn)) p = turn.Map(p);
    }
    return p;
}

bool EventSystem::IsPointerDown(int pointerId) {
    return Presses().count(pointerId) != 0;
}

GameObject* EventSystem::currentSelectedGameObject() {
    return Selected().Get();
}

GameObject* EventSystem::SelectableAt(const Vector2& screenPoint) {
    Graphic* hit = Raycast(screenPoint);
    return SelectableOf(PressTarget(hit ? &hit->gameObject() : nullptr));
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    Selected() = object;
}

void EventSystem::QueuePointerDown(const Vector2& screenPoint, int pointerId) {
    UISystem::Instance();  // delivered in its update phase
    Queue().push_back({true, screenPoint, pointerId});
}

void EventSystem::QueuePointerUp(const Vector2& screenPoint, int pointerId) {
    UISystem::Instance();
    Queue().push_back({false, screenPoint, pointerId});
}

void EventSystem::DeliverQueued() {
    if (Queue().empty()) return;
    std::vector<Queued> queued;
    queued.swap(Queue());
    // One layout for what the frame brought, as the screen showed it.
    UISystem::Instance().LayoutNow();
    for (const Queued& q : queued) {
        if (q.down) {
            Down(q.point, q.pointerId);
        } else {
            Up(q.point, q.pointerId);
        }
    }
}

void EventSystem::Reset() {
    Queue().clear();
    Presses().clear();
    Selected().Reset();
}

}  // namespace Engine::UI
