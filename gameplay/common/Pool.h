#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <deque>
#include <type_traits>

namespace ZBGameplay {

// Pre-made inactive copies of a template component, handed out oldest first
// and taken back. A dynamic pool makes a new copy when it has none left; a
// fixed one then answers null. Idle copies wait, inactive, under the default
// parent. A copy destroyed elsewhere while it waits is passed over. The
// template's type must be registered (copies are made as files make them).
// Main thread only.
template <class T>
requires std::is_base_of_v<Engine::Component, T>
class Pool {
public:
    Pool(bool dynamicSize, T* prefab, int initialSize, Engine::GameObject* defaultParent)
        : m_prefab(prefab), m_dynamicSize(dynamicSize), m_defaultParent(defaultParent) {
        for (int i = 0; i < initialSize; ++i) {
            T* copy = MakeCopy(false);
            if (!copy) break;
            copy->gameObject().SetActive(false);
            m_elements.push_back(copy);
        }
    }

    T* GetElement() { return GetElement(m_defaultParent.Get(), true); }

    // Under `newParent` (the default parent when null), active; null when a
    // fixed pool has none left.
    T* GetElement(Engine::GameObject* newParent, bool worldPositionStays) {
        if (!newParent) newParent = m_defaultParent.Get();
        T* element = nullptr;
        while (!element && !m_elements.empty()) {
            element = m_elements.front().Get();
            m_elements.pop_front();
        }
        if (!element && m_dynamicSize) element = MakeCopy(worldPositionStays);
        if (!element) return nullptr;
        element->gameObject().SetParent(newParent, worldPositionStays);
        element->gameObject().SetActive(true);
        return element;
    }

    void ReturnElement(T* component) {
        if (!component) return;
        component->gameObject().SetParent(m_defaultParent.Get(), true);
        m_elements.push_back(component);
        component->gameObject().SetActive(false);
    }

    // Destroys every waiting copy, object and all; copies handed out stay.
    void Clear() {
        for (const Engine::Ref<T>& element : m_elements) {
            if (T* live = element.Get()) Engine::GameObject::Destroy(&live->gameObject());
        }
        m_elements.clear();
    }

    std::size_t idleCount() const { return m_elements.size(); }

private:
    T* MakeCopy(bool worldPositionStays) {
        T* prefab = m_prefab.Get();
        if (!prefab) return nullptr;
        T* copy =
            Engine::GameObject::Instantiate(*prefab, m_defaultParent.Get(), worldPositionStays);
        if (copy) copy->gameObject().SetName(prefab->gameObject().name());
        return copy;
    }

    std::deque<Engine::Ref<T>> m_elements;
    Engine::Ref<T> m_prefab;
    bool m_dynamicSize = false;
    Engine::Ref<Engine::GameObject> m_defaultParent;
};

}  // namespace ZBGameplay
