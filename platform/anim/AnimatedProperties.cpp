/*
 * Keeps one table from an owner type and property name to a binder, a function that makes the
 * setter and getter for one object. Registrations and lookups both go through Properties, which
 * puts in the Transform and GameObject entries before the table is first used. Binders run only in
 * Bind, so registering a pair again does not reach bindings already made. The built-in bindings
 * hold a Ref to their object: once it is gone, the setter does nothing and the getter gives no
 * value.
 */
#include "platform/anim/AnimatedProperties.h"

#include <bit>
#include <cstdint>
#include <map>
#include <tuple>

namespace Engine {

namespace {

using Key = std::pair<std::string, std::string>;

// Compares as string views, and is_transparent lets find take a pair of views, so a lookup builds
// no strings.
struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        using View = std::pair<std::string_view, std::string_view>;
        return View(a.first, a.second) < View(b.first, b.second);
    }
};

using Table = std::map<Key, AnimatedProperties::KeyedBinder, KeyLess>;

Table& TableOf() {
    static Table table;
    return table;
}

float& Axis(Vector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// kind is the index into KINDS in RegisterBuiltIns (0 position, 1 scale, 2 angles): the order
// there and the tests here must change together.
Vector3 Read(const Transform& t, int kind) {
    return kind == 0 ? t.localPosition() : kind == 1 ? t.localScale() : t.localEulerAngles();
}

AnimatedProperties::Binding TransformBinding(GameObject& g, int kind, int axis) {
    AnimatedProperties::Binding b;
    b.set = [ref = Ref<GameObject>(&g), kind, axis](float v) {
        GameObject* live = ref.Get();
        if (!live) return;
        Transform& t = live->transform();
        Vector3 value = Read(t, kind);
        // An equal position or scale is not written again, so the transform's
        // change stamp moves only with its value (the physics sync skips the
        // rest). An angle is always written: read back, it need not make the
        // same rotation.
        if (kind != 2 &&
            std::bit_cast<std::uint32_t>(Axis(value, axis)) == std::bit_cast<std::uint32_t>(v))
            return;
        Axis(value, axis) = v;
        if (kind == 0) {
            t.SetLocalPosition(value);
        } else if (kind == 1) {
            t.SetLocalScale(value);
        } else {
            t.SetLocalEulerAngles(value);
        }
    };
    b.get = [ref = Ref<GameObject>(&g), kind, axis]() -> std::optional<float> {
        GameObject* live = ref.Get();
        if (!live) return std::nullopt;
        Vector3 value = Read(live->transform(), kind);
        return Axis(value, axis);
    };
    return b;
}

void RegisterBuiltIns(Table& table) {
    static const char* const KINDS[] = {"localPosition", "localScale", "localEulerAngles"};
    static const char* const AXES[] = {"x", "y", "z"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int axis = 0; axis < 3; ++axis) {
            // Makes nine entries, from localPosition.x to localEulerAngles.z. kind and axis are
            // captured by value, since the loop is over when a binder runs.
            table[{"Transform", std::string(KINDS[kind]) + "." + AXES[axis]}] =
                [kind, axis](GameObject& g, const std::vector<std::string>&) {
                    return TransformBinding(g, kind, axis);
                };
        }
    }
    table[{"GameObject", "active"}] = [](GameObject& g, const std::vector<std::string>&) {
        AnimatedProperties::Binding b;
        b.set = [ref = Ref<GameObject>(&g)](float v) {
            if (GameObject* live = ref.Get()) live->SetActive(v >= 0.5f);
        };
        b.get = [ref = Ref<GameObject>(&g)]() -> std::optional<float> {
            if (GameObject* live = ref.Get()) return live->activeSelf() ? 1.0f : 0.0f;
            return std::nullopt;
        };
        return b;
    };
}

// Filled on the first use, whether a registration or a lookup, so a layer that registers a
// built-in pair replaces it and is not overwritten later.
Table& Properties() {
    auto& table = TableOf();
    if (table.empty()) RegisterBuiltIns(table);
    return table;
}

}  // namespace

void AnimatedProperties::Register(std::string type, std::string property, Binder binder) {
    // An empty binder is passed on as empty: wrapped in the lambda below it would look callable,
    // and Bind would throw on calling it.
    if (!binder) {
        RegisterBinding(std::move(type), std::move(property), {});
        return;
    }
    RegisterBinding(std::move(type), std::move(property),
                    [binder = std::move(binder)](GameObject& g, const std::vector<std::string>&) {
                        return Binding{binder(g), {}};
                    });
}

void AnimatedProperties::RegisterBinding(std::string type, std::string property,
                                         KeyedBinder binder) {
    Properties()[{std::move(type), std::move(property)}] = std::move(binder);
}

AnimatedProperties::Binding AnimatedProperties::Bind(GameObject& object, std::string_view type,
                                                     std::string_view property,
                                                     const std::vector<std::string>& names) {
    auto& table = Properties();
    auto it = table.find(std::pair<std::string_view, std::string_view>(type, property));
    if (it == table.end() || !it->second) return {};
    Binding b = it->second(object, names);
    // A getter alone does not count: without a setter the caller gets the same empty binding as
    // for an unknown pair.
    if (!b.set) return {};
    return b;
}

AnimatedProperties::Setter AnimatedProperties::Bind(GameObject& object, std::string_view type,
                                                    std::string_view property) {
    return Bind(object, type, property, {}).set;
}

// Tells only that the pair is registered: one with an empty binder is known here, yet Bind gives
// nothing for it.
bool AnimatedProperties::IsKnown(std::string_view type, std::string_view property) {
    auto& table = Properties();
    return table.find(std::pair<std::string_view, std::string_view>(type, property)) != table.end();
}

}  // namespace Engine
