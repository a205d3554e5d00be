#pragma once

#include "platform/engine/GameObject.h"

// Component look-ups the engine's own queries do not cover.
class GameObjectExtensions {
public:
    GameObjectExtensions() = delete;

    // The object's own T, else the first T on its parents going up, active
    // or not; null when none has one.
    template <class T>
    static T* GetComponentInSelfOrFirstParent(const Engine::GameObject& object) {
        for (const Engine::GameObject* at = &object; at; at = at->parent()) {
            if (T* found = at->GetComponent<T>()) return found;
        }
        return nullptr;
    }
};
