#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

namespace detail {

enum CallbackBits : std::uint8_t {
    CALLS_UPDATE = 1,
    CALLS_FIXED_UPDATE = 2,
    CALLS_LATE_UPDATE = 4,
    CALLS_PARENT_CHANGED = 8,
    CALLS_CHILDREN_CHANGED = 16,
};

// Which per-frame hooks and hierarchy notices T overrides, decided at compile
// time so the frame loop and the notices only visit components that need it.
template <class T>
constexpr std::uint8_t CallbackMaskOf() {
    static_assert(
        requires { &T::OnUpdate; } && requires { &T::OnFixedUpdate; } &&
            requires { &T::OnLateUpdate; } && requires { &T::OnTransformParentChanged; } &&
            requires { &T::OnTransformChildrenChanged; },
        "override OnUpdate, OnFixedUpdate, OnLateUpdate, OnTransformParentChanged and "
        "OnTransformChildrenChanged as public members");
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>)
        mask |= CALLS_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>)
        mask |= CALLS_FIXED_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
        mask |= CALLS_LATE_UPDATE;
    if constexpr (!std::is_same_v<decltype(&T::OnTransformParentChanged), void (Component::*)()>)
        mask |= CALLS_PARENT_CHANGED;
    if constexpr (!std::is_same_v<decltype(&T::OnTransformChildrenChanged), void (Component::*)()>)
        mask |= CALLS_CHILDREN_CHANGED;
    return mask;
}

// Every live component, in creation order; destroyed ones leave null slots
// until the end of the frame.
const std::vector<Component*>& ComponentsInCreationOrder();

// Instantiate.cpp: copies the component's object, returns the copy's component.
Component* InstantiateComponent(const Component& original, GameObject* parent,
                                bool worldPositionStays);

// Lets Component's constructor know its object (set while AddComponent constructs).
class ConstructionScope {
public:
    explicit ConstructionScope(GameObject* owner);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
    static GameObject* Current();

private:
    GameObject* m_previous;
};

}  // namespace detail

// An object in a scene: a name, a tag, a layer, an active flag, a Transform
// and a list of components. The engine owns it; hold Ref<GameObject> to keep
// pointing at one. Raw pointers returned by queries are good for the current
// call only.
class alignas(64) GameObject final : public Object {
public:
    static constexpr const char* DEFAULT_NAME = "GameObject";
    static constexpr const char* UNTAGGED = "Untagged";

    // New active object under `parent` (or at the top level of the active scene).
    static GameObject* Create(std::string name = DEFAULT_NAME, GameObject* parent = nullptr);
    // The same, with a transform made by `maker` (Transform::Make<T>, or
    // another object's transform().maker() for a copy of the same kind).
    static GameObject* Create(std::string name, GameObject* parent, Transform::Maker maker);
    // The same, with a T (a Transform subclass such as the UI's rect
    // transform) as its transform, in place of a plain one.
    template <class T>
    static GameObject* CreateWithTransform(std::string name = DEFAULT_NAME,
                                           GameObject* parent = nullptr) {
        return Create(std::move(name), parent, &Transform::Make<T>);
    }

    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    // 0..31; other values are refused (logged).
    void SetLayer(int layer);

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and all its parents.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // Predicted to be the plain transform in the object, so reaching it waits
    // for no load (every move of every object comes this way).
    Transform& transform() { return m_otherTransform ? *m_otherTransform : PlainTransform(); }
    const Transform& transform() const {
        return m_otherTransform ? *m_otherTransform
                                : const_cast<GameObject*>(this)->PlainTransform();
    }
    // The transform as a T (e.g. the UI's rect transform), or null when it is not one.
    template <class T>
    T* transformAs() const {
        return dynamic_cast<T*>(&m_transform);
    }
    GameObject* parent() const;
    void SetParent(GameObject* parent, bool worldPositionStays = true);

    Scene scene() const { return Scene(m_scene); }
    // Kept across scene loads and unloads (DontDestroyOnLoad on it or its root).
    bool IsKeptAcrossScenes() const;
    // Destroy() was called and the end of the frame has not come yet, or destruction is under way.
    bool IsPendingDestroy() const { return m_destroyQueued || m_destroying; }

    // Adds a new T, constructed from args. OnCreate and OnEnable run before
    // it returns when the object is active. Returns null when refused (the
    // object is being destroyed) or when the component destroyed itself in
    // those callbacks.
    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its parents; inactive ones only with includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // This object first, then its descendants depth first; inactive ones only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    std::size_t componentCount() const { return m_components.size(); }
    Component* GetComponentAt(std::size_t index) const {
        return index < m_components.size() ? m_components[index].get() : nullptr;
    }

    // A copy of `original` and everything under it, built whole before any of
    // its callbacks run; then OnCreate and OnEnable run as for a file, parents
    // first. Copied: names, tags, layers, active flags, the kind of transform
    // with its values (Transform::CopyFrom: local placement and more), and
    // the components of registered types with their enabled flag and their
    // registered fields, where a link to an object or component of the
    // original tree points at its copy and any other link stays as it is.
    // Other members start as a new component's would; components of
    // unregistered types are left out (logged). A template model's copy takes
    // the active flag its file gives the root. Under `parent` it keeps the
    // original's local placement, or its world placement with
    // worldPositionStays; with no parent it goes to the top level of the
    // active scene at the original's world placement. Null (logged) when the
    // original is destroyed or the parent is being destroyed.
    static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr,
                                   bool worldPositionStays = false);
    // The same, at a world position and rotation.
    static GameObject* Instantiate(const GameObject& original, const Vector3& position,
                                   const Quaternion& rotation, GameObject* parent = nullptr);
    // Copies the component's object (as above); returns the copy's component,
    // or null when its type is not registered.
    template <class T>
    requires std::is_base_of_v<Component, T>
    static T* Instantiate(const T& original, GameObject* parent = nullptr,
                          bool worldPositionStays = false) {
        return dynamic_cast<T*>(detail::InstantiateComponent(original, parent, worldPositionStays));
    }

    // First active object with that name, or at that '/'-separated path from a top-level object.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // First component of type T in creation order, on active objects unless includeInactive.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    // Deferred to the end of the frame: disable callbacks, then destroy
    // callbacks, parent before children, each object's components in the
    // order they were added. Handles keep reading the object until then, but
    // from the call on its components get no first frame, updates or routine
    // steps (a child moved out from under it before then is spared).
    static void Destroy(Object* object);
    template <class T>
    static void Destroy(const Ref<T>& object) {
        Destroy(static_cast<Object*>(object.Get()));
    }
    // The same, at the end of the frame in which `delaySeconds` of scaled
    // time have passed (0 or less: this frame). Until then it runs as usual.
    static void Destroy(Object* object, float delaySeconds);
    template <class T>
    static void Destroy(const Ref<T>& object, float delaySeconds) {
        Destroy(static_cast<Object*>(object.Get()), delaySeconds);
    }
    // The same, now. Safe inside callbacks: memory is freed once the
    // outermost engine call returns.
    static void DestroyImmediate(Object* object);
    template <class T>
    static void DestroyImmediate(const Ref<T>& object) {
        DestroyImmediate(static_cast<Object*>(object.Get()));
    }
    // Keeps the object's top-level object (and all under it) across scene
    // loads and unloads.
    static void DontDestroyOnLoad(GameObject* object);

private:
    friend class Component;
    friend class Transform;
    friend class detail::World;

    GameObject(std::string name, int scene, Transform::Maker maker);
    Transform& MakeTransform(Transform::Maker maker);
    // Takes ownership; runs OnCreate/OnEnable when active. False when it did not survive.
    bool Attach(std::unique_ptr<Component> component, std::uint8_t callbacks);
    bool AcceptsComponents() const;

    template <class T>
    void CollectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const;

    Transform& PlainTransform() {
        return *std::launder(reinterpret_cast<Transform*>(m_plainTransform));
    }

    // A plain transform lives in the object, first, on its first cache line
    // with what a move touches; one of a subclass (m_otherTransform, owned)
    // on its own.
    Transform* m_otherTransform = nullptr;
    alignas(Transform) std::byte m_plainTransform[sizeof(Transform)];
    Transform& m_transform;  // whichever it is, for the engine's own use
    std::string m_name;
    std::string m_tag = UNTAGGED;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyQueued = false;
    bool m_destroying = false;
    int m_scene = 0;
    std::int32_t m_worldIndex = -1;
    std::vector<std::unique_ptr<Component>> m_components;  // go before the transform
};

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>,
                  "AddComponent<T>: T must derive from Engine::Component");
    constexpr std::uint8_t callbacks = detail::CallbackMaskOf<T>();
    if (!AcceptsComponents()) return nullptr;
    std::unique_ptr<T> component;
    {
        detail::ConstructionScope scope(this);
        component = std::make_unique<T>(std::forward<A>(args)...);
    }
    T* raw = component.get();
    return Attach(std::move(component), callbacks) ? raw : nullptr;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (auto* p = dynamic_cast<T*>(c.get())) return p;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components) {
        if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = &m_transform; t; t = t->parent()) {
        const GameObject& g = t->gameObject();
        if (!includeInactive && !g.activeInHierarchy()) continue;
        if (T* p = g.GetComponent<T>()) return p;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(bool includeInactive, std::vector<T*>& out,
                                   bool firstOnly) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components) {
        if (auto* p = dynamic_cast<T*>(c.get())) {
            out.push_back(p);
            if (firstOnly) return;
        }
    }
    for (const Transform* child : m_transform.m_children) {
        child->gameObject().CollectInChildren(includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, out, false);
    return out;
}

// Template models are in no scene: inactive finds pass them over.
template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (Component* c : detail::ComponentsInCreationOrder()) {
        if (!c || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
        if (c->gameObject().m_scene == detail::MODEL_SCENE) continue;
        if (auto* p = dynamic_cast<T*>(c)) return p;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : detail::ComponentsInCreationOrder()) {
        if (!c || (!includeInactive && !c->gameObject().activeInHierarchy())) continue;
        if (c->gameObject().m_scene == detail::MODEL_SCENE) continue;
        if (auto* p = dynamic_cast<T*>(c)) out.push_back(p);
    }
    return out;
}

// Component's forwarding members (need GameObject complete). A component
// made outside AddComponent has no object: queries find nothing.
namespace detail {
const std::string& NoName();
}

inline Transform& Component::transform() const {
    return gameObject().transform();
}
inline const std::string& Component::name() const {
    return m_gameObject ? m_gameObject->name() : detail::NoName();
}
inline const std::string& Component::tag() const {
    return m_gameObject ? m_gameObject->tag() : detail::NoName();
}
inline bool Component::CompareTag(std::string_view tag) const {
    return m_gameObject && m_gameObject->CompareTag(tag);
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return m_gameObject ? m_gameObject->GetComponents<T>() : std::vector<T*>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return m_gameObject ? m_gameObject->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject ? m_gameObject->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_gameObject ? m_gameObject->GetComponentsInChildren<T>(includeInactive)
                        : std::vector<T*>();
}

}  // namespace Engine
