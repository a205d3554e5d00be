#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// The values an animator's curves may drive, by owner type and property
// name, as animator files name them ("type": "UI.CanvasGroup", "property":
// "alpha"). Built in: "Transform" with "localPosition.x" (.y, .z),
// "localScale.x" (.y, .z) and "localEulerAngles.x" (.y, .z); "GameObject"
// with "active" (on at 0.5 and above). Each layer registers its own in its
// registration function; registering a pair again replaces it. Main thread.
//
// A property may also be read back (its getter), so a cross-fade into a
// state that drives it starts from where it stands; one without a getter
// takes the new state's value at once. A keyed property takes a list of
// names from its curve (an image's sprites): the curve's value picks one.
class AnimatedProperties {
public:
    // Sets the value on the object it was bound to; does nothing once that is gone.
    using Setter = std::function<void(float)>;
    // The value now; none when the object is gone or the value is not one
    // the curve could give (a sprite outside the list).
    using Getter = std::function<std::optional<float>()>;
    struct Binding {
        Setter set;
        Getter get;  // may be empty
        explicit operator bool() const { return static_cast<bool>(set); }
    };
    // The setter for one object, or an empty one when the object lacks the property's owner.
    using Binder = std::function<Setter(GameObject&)>;
    // The binding for one object and the names its curve keys (empty for
    // most properties); an empty binding when the object lacks the owner.
    using KeyedBinder = std::function<Binding(GameObject&, const std::vector<std::string>& names)>;

    // Write-only: a cross-fade into it snaps.
    static void Register(std::string type, std::string property, Binder binder);
    static void RegisterBinding(std::string type, std::string property, KeyedBinder binder);
    // A property of the first T on the object.
    template <class T>
    static void RegisterComponent(std::string type, std::string property, void (*set)(T&, float),
                                  float (*get)(const T&) = nullptr) {
        RegisterBinding(std::move(type), std::move(property),
                        [set, get](GameObject& g, const std::vector<std::string>&) -> Binding {
                            T* c = g.GetComponent<T>();
                            if (!c) return {};
                            Binding b;
                            b.set = [ref = Ref<T>(c), set](float v) {
                                if (T* live = ref.Get()) set(*live, v);
                            };
                            if (get) {
                                b.get = [ref = Ref<T>(c), get]() -> std::optional<float> {
                                    if (T* live = ref.Get()) return get(*live);
                                    return std::nullopt;
                                };
                            }
                            return b;
                        });
    }
    // A property of the object's transform when it is a T (a rect transform).
    template <class T>
    static void RegisterTransform(std::string type, std::string property, void (*set)(T&, float),
                                  float (*get)(const T&) = nullptr) {
        RegisterBinding(std::move(type), std::move(property),
                        [set, get](GameObject& g, const std::vector<std::string>&) -> Binding {
                            if (!g.transformAs<T>()) return {};
                            Binding b;
                            b.set = [ref = Ref<GameObject>(&g), set](float v) {
                                if (GameObject* live = ref.Get()) {
                                    if (T* t = live->transformAs<T>()) set(*t, v);
                                }
                            };
                            if (get) {
                                b.get = [ref = Ref<GameObject>(&g), get]() -> std::optional<float> {
                                    if (GameObject* live = ref.Get()) {
                                        if (T* t = live->transformAs<T>()) return get(*t);
                                    }
                                    return std::nullopt;
                                };
                            }
                            return b;
                        });
    }

    // The setter of that property on the object, or an empty one (unknown
    // pair, or the object lacks its owner).
    static Setter Bind(GameObject& object, std::string_view type, std::string_view property);
    // Setter and getter, with the names a keyed curve gives.
    static Binding Bind(GameObject& object, std::string_view type, std::string_view property,
                        const std::vector<std::string>& names);
    static bool IsKnown(std::string_view type, std::string_view property);
};

}  // namespace Engine
