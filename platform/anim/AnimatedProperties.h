#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {

// The values an animator's curves may drive, by owner type and property
// name, as animator files name them ("type": "UI.CanvasGroup", "property":
// "alpha"). Built in: "Transform" with "localPosition.x" (.y, .z),
// "localScale.x" (.y, .z) and "localEulerAngles.x" (.y, .z); "GameObject"
// with "active" (on at 0.5 and above). Each layer registers its own in its
// registration function; registering a pair again replaces it. Main thread.
class AnimatedProperties {
public:
    // Sets the value on the object it was bound to; does nothing once that is gone.
    using Setter = std::function<void(float)>;
    // The setter for one object, or an empty one when the object lacks the property's owner.
    using Binder = std::function<Setter(GameObject&)>;

    static void Register(std::string type, std::string property, Binder binder);
    // A property of the first T on the object.
    template <class T>
    static void RegisterComponent(std::string type, std::string property, void (*set)(T&, float)) {
        Register(std::move(type), std::move(property), [set](GameObject& g) -> Setter {
            T* c = g.GetComponent<T>();
            if (!c) return {};
            return [ref = Ref<T>(c), set](float v) {
                if (T* live = ref.Get()) set(*live, v);
            };
        });
    }
    // A property of the object's transform when it is a T (a rect transform).
    template <class T>
    static void RegisterTransform(std::string type, std::string property, void (*set)(T&, float)) {
        Register(std::move(type), std::move(property), [set](GameObject& g) -> Setter {
            if (!g.transformAs<T>()) return {};
            return [ref = Ref<GameObject>(&g), set](float v) {
                if (GameObject* live = ref.Get()) {
                    if (T* t = live->transformAs<T>()) set(*t, v);
                }
            };
        });
    }

    // The setter of that property on the object, or an empty one (unknown
    // pair, or the object lacks its owner).
    static Setter Bind(GameObject& object, std::string_view type, std::string_view property);
    static bool IsKnown(std::string_view type, std::string_view property);
};

}  // namespace Engine
