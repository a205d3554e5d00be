// GameObject::Instantiate: copies a live object tree (or a template model).
#include "platform/device/Log.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

#include <exception>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

namespace {

// Gives 0 for a zero divisor: under a parent flattened on an axis no local scale can restore the
// world one, and infinity or NaN would spread through the transform.
float SafeDivide(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

// How the top of the copy is placed. Clone tests `position` alone and then reads both pointers, so
// set both or neither; when set they win over `worldPositionStays`. They borrow the caller's
// values and must stay valid for the whole call.
struct Placement {
    const Vector3* position = nullptr;  // world; with `rotation`
    const Quaternion* rotation = nullptr;
    bool worldPositionStays = false;
};

// One object of the original tree. A parent is listed before its children, so its copy exists by
// the time a child's copy needs it.
struct Node {
    const GameObject* original;
    int parent;  // index in the list; -1 for the top
};

// A component and its copy, remembered from the pass that creates so that the later pass can fill
// in the fields.
struct ComponentCopy {
    const Component* original;
    Component* copy;
    const ComponentType* type;
};

// Works in passes: list the original tree, create every object and component under an inactive
// top, copy the fields through the map, place the top, then activate. Null when the original is
// destroyed or the parent cannot take a child. A component or field that fails with a standard
// exception is logged and skipped, so the result may be partial.
GameObject* Clone(const GameObject& original, GameObject* parent, const Placement& placement,
                  const Component* wanted, Ref<Component>* wantedCopy) {
    if (!original.IsAlive()) {
        Platform::Log::Warning("engine", "nothing instantiated: the original is destroyed");
        return nullptr;
    }
    if (parent && (!parent->IsAlive() || parent->IsPendingDestroy())) {
        Platform::Log::Warning("engine",
                               "'{}' not instantiated: its parent '{}' is being destroyed",
                               original.name(), parent->name());
        return nullptr;
    }
    if (parent && parent->scene().handle() == detail::MODEL_SCENE) {
        Platform::Log::Warning("engine", "'{}' not instantiated under '{}', a template model",
                               original.name(), parent->name());
        return nullptr;
    }
    detail::World::Scope scope;
    detail::World& world = detail::World::Get();

    // The original tree as it stands, before the copy (which may land inside it) exists.
    // Parts already on their way out are left behind.
    std::vector<Node> nodes{{&original, -1}};
    // Breadth first over a list that grows as it is walked, hence indices rather than iterators. A
    // top with children A and B, and C under A, gives parents -1, 0, 0, 1.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Transform& t = nodes[i].original->transform();
        for (int k = 0; k < t.childCount(); ++k) {
            const GameObject& child = t.GetChild(k)->gameObject();
            // A child skipped here is never listed, so everything below it is left out too.
            if (child.IsAlive() && !child.IsPendingDestroy())
                nodes.push_back({&child, static_cast<int>(i)});
        }
    }

    // Without a parent the copy goes to the active scene, even when the original lives in another.
    const int scene = parent ? parent->scene().handle() : SceneManager::GetActiveScene().handle();
    CloneMap map;
    map.Reserve(nodes.size() * 2);
    std::vector<GameObject*> copies(nodes.size(), nullptr);
    std::vector<ComponentCopy> components;
    components.reserve(nodes.size());
    std::set<std::type_index> unregistered;
    // Registry entries by type, looked up once per type.
    std::vector<std::pair<std::type_index, const ComponentType*>> types;
    // A null entry is remembered as well, so an unregistered type is also searched for in the
    // registry only once per call.
    auto typeOf = [&types](const Component& c) {
        const std::type_index t(typeid(c));
        for (const auto& [known, entry] : types) {
            if (known == t) return entry;
        }
        const ComponentType* entry = ComponentRegistry::FindByType(t);
        types.emplace_back(t, entry);
        return entry;
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& from = *nodes[i].original;
        GameObject* under = i == 0 ? parent : copies[static_cast<std::size_t>(nodes[i].parent)];
        // Of the original's kind (a rect transform stays one), with its values.
        const Transform& ft = from.transform();
        GameObject* to = world.CreateObject(from.name(), under, scene, ft.maker());
        copies[i] = to;
        // The top is held inactive: nothing in the copy runs before it is whole.
        world.SetActiveQuietly(*to, i == 0 ? false : from.activeSelf());
        to->SetTag(from.tag());
        to->SetLayer(from.layer());
        to->transform().CopyFrom(ft);
        map.Add(from, *to);
        for (std::size_t k = 0; k < from.componentCount(); ++k) {
            const Component* c = from.GetComponentAt(k);
            if (!c || !c->IsAlive()) continue;
            const ComponentType* type = typeOf(*c);
            if (!type) {
                // The insert succeeds only the first time, so a tree with many such components
                // logs one warning per type.
                if (unregistered.insert(std::type_index(typeid(*c))).second) {
                    Platform::Log::Warning(
                        "engine", "{} on '{}' is not a registered type: left out of the copy",
                        TypeFullName(*c), from.name());
                }
                continue;
            }
            Component* made = nullptr;
            // A component that throws while being made costs only itself: it gets no map entry and
            // no field pass, and the rest of the tree is still copied.
            try {
                made = type->add(*to);
            } catch (const std::exception& e) {
                Platform::Log::Error("engine", "{} for the copy of '{}' could not be made ({})",
                                     type->name, from.name(), e.what());
            }
            if (!made) continue;
            if (!c->enabled()) made->SetEnabled(false);
            map.Add(*c, *made);
            components.push_back({c, made, type});
        }
    }

    // Fields once every copy exists, so that links into the tree find theirs.
    for (const ComponentCopy& cc : components) {
        // Each field has its own try, so one that throws does not keep the component's remaining
        // fields from being copied.
        for (const FieldBinding& field : cc.type->fields) {
            if (!field.copy) continue;
            try {
                field.copy(*cc.original, *cc.copy, map);
                Collider::NoteEdit();
            } catch (const std::exception& e) {
                Platform::Log::Error("engine", "{}.{} not copied to '{}': {}", cc.type->name,
                                     field.name, cc.copy->name(), e.what());
            }
        }
    }

    GameObject* root = copies.front();
    Transform& rt = root->transform();
    const Transform& ot = original.transform();
    // With a parent and neither option set, no branch runs and the local values taken by CopyFrom
    // stand, so the copy sits relative to its new parent as the original does to its own. An
    // explicit position and rotation leave that local scale alone.
    if (placement.position) {
        rt.SetPosition(*placement.position);
        rt.SetRotation(*placement.rotation);
    } else if (!parent || placement.worldPositionStays) {
        rt.SetPosition(ot.position());
        rt.SetRotation(ot.rotation());
        const Vector3 scale = ot.lossyScale();
        // The parent's scale is divided out to keep the world size: a world scale of 6 under a
        // parent scaled by 2 becomes a local 3.
        if (parent) {
            const Vector3 p = parent->transform().lossyScale();
            rt.SetLocalScale(
                {SafeDivide(scale.x, p.x), SafeDivide(scale.y, p.y), SafeDivide(scale.z, p.z)});
        } else {
            rt.SetLocalScale(scale);
        }
    }

    if (wanted && wantedCopy) {
        // Left unset when the wanted component has no copy, for example because making it threw.
        if (auto* c = dynamic_cast<Component*>(map.CopyOf(wanted))) *wantedCopy = Ref<Component>(c);
    }
    // A model's root is held inactive; its copies take the flag its file gives.
    const bool active = detail::ModelRootActive(original).value_or(original.activeSelf());
    // Held through a Ref because activating the tree can run the components' own code, which might
    // destroy the copy before it is returned.
    const Ref<GameObject> result(root);
    // Only the flag changes here; RefreshTree then brings the whole finished tree up to date in
    // one go.
    if (active) world.SetActiveQuietly(*root, true);
    world.RefreshTree(*root);
    return result.Get();
}

}  // namespace

// `worldPositionStays` matters only with a parent: without one the copy takes the original's world
// position, rotation and scale either way.
GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent,
                                    bool worldPositionStays) {
    Placement placement;
    placement.worldPositionStays = worldPositionStays;
    return Clone(original, parent, placement, nullptr, nullptr);
}

GameObject* GameObject::Instantiate(const GameObject& original, const Vector3& position,
                                    const Quaternion& rotation, GameObject* parent) {
    Placement placement;
    placement.position = &position;
    placement.rotation = &rotation;
    return Clone(original, parent, placement, nullptr, nullptr);
}

namespace detail {

// Copies the component's whole object with its children, then returns the counterpart of this one
// component. Null also when Clone refuses, since the Ref is then never filled.
Component* InstantiateComponent(const Component& original, GameObject* parent,
                                bool worldPositionStays) {
    if (!original.IsAlive()) {
        Platform::Log::Warning("engine", "nothing instantiated: the original is destroyed");
        return nullptr;
    }
    // Checked before cloning: Clone leaves unregistered types out, so the caller would get null
    // while a copied object stayed behind in the scene.
    if (!ComponentRegistry::TypeOf(original)) {
        Platform::Log::Warning("engine", "'{}' not instantiated for its {}: not a registered type",
                               original.name(), TypeFullName(original));
        return nullptr;
    }
    Placement placement;
    placement.worldPositionStays = worldPositionStays;
    Ref<Component> copy;
    Clone(original.gameObject(), parent, placement, &original, &copy);
    return copy.Get();
}

}  // namespace detail

}  // namespace Engine
