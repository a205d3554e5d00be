#include "platform/anim/AnimatedProperties.h"

#include <map>
#include <tuple>

namespace Engine {

namespace {

using Key = std::pair<std::string, std::string>;

struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        using View = std::pair<std::string_view, std::string_view>;
        return View(a.first, a.second) < View(b.first, b.second);
    }
};

std::map<Key, AnimatedProperties::Binder, KeyLess>& Table() {
    static std::map<Key, AnimatedProperties::Binder, KeyLess> table;
    return table;
}

AnimatedProperties::Setter TransformSetter(GameObject& g, int kind, int axis) {
    return [ref = Ref<GameObject>(&g), kind, axis](float v) {
        GameObject* live = ref.Get();
        if (!live) return;
        Transform& t = live->transform();
        if (kind == 0) {
            Vector3 p = t.localPosition();
            (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
            t.SetLocalPosition(p);
        } else if (kind == 1) {
            Vector3 s = t.localScale();
            (axis == 0 ? s.x : axis == 1 ? s.y : s.z) = v;
            t.SetLocalScale(s);
        } else {
            Vector3 e = t.localEulerAngles();
            (axis == 0 ? e.x : axis == 1 ? e.y : e.z) = v;
            t.SetLocalEulerAngles(e);
        }
    };
}

void RegisterBuiltIns(std::map<Key, AnimatedProperties::Binder, KeyLess>& table) {
    static const char* const KINDS[] = {"localPosition", "localScale", "localEulerAngles"};
    static const char* const AXES[] = {"x", "y", "z"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int axis = 0; axis < 3; ++axis) {
            table[{"Transform", std::string(KINDS[kind]) + "." + AXES[axis]}] =
                [kind, axis](GameObject& g) { return TransformSetter(g, kind, axis); };
        }
    }
    table[{"GameObject", "active"}] = [](GameObject& g) -> AnimatedProperties::Setter {
        return [ref = Ref<GameObject>(&g)](float v) {
            if (GameObject* live = ref.Get()) live->SetActive(v >= 0.5f);
        };
    };
}

std::map<Key, AnimatedProperties::Binder, KeyLess>& Properties() {
    auto& table = Table();
    if (table.empty()) RegisterBuiltIns(table);
    return table;
}

}  // namespace

void AnimatedProperties::Register(std::string type, std::string property, Binder binder) {
    Properties()[{std::move(type), std::move(property)}] = std::move(binder);
}

AnimatedProperties::Setter AnimatedProperties::Bind(GameObject& object, std::string_view type,
                                                    std::string_view property) {
    auto& table = Properties();
    auto it = table.find(std::pair<std::string_view, std::string_view>(type, property));
    if (it == table.end() || !it->second) return {};
    return it->second(object);
}

bool AnimatedProperties::IsKnown(std::string_view type, std::string_view property) {
    auto& table = Properties();
    return table.find(std::pair<std::string_view, std::string_view>(type, property)) != table.end();
}

}  // namespace Engine
