#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

#include <cstddef>
#include <type_traits>
#include <unordered_map>

namespace Engine {

// Originals and their copies while GameObject::Instantiate copies a tree. A
// link to an object or component of the copied tree becomes a link to its
// copy; a link to anything else is kept as it is.
class CloneMap {
public:
    void Add(const Object& original, Object& copy) { m_copies[&original] = &copy; }
    // The copy of `original`, or null when it is not part of the copied tree.
    Object* CopyOf(const Object* original) const {
        auto it = m_copies.find(original);
        return it == m_copies.end() ? nullptr : it->second;
    }
    std::size_t size() const { return m_copies.size(); }

    template <class T>
    Ref<T> Remap(const Ref<T>& link) const {
        T* p = link.Get();
        if (!p) return {};
        const Object* original;
        if constexpr (std::is_base_of_v<Object, T>) {
            original = p;
        } else {
            original = dynamic_cast<const Object*>(p);
        }
        Object* copy = CopyOf(original);
        // The copy is of the same type as its original.
        return copy ? Ref<T>(dynamic_cast<T*>(copy)) : link;
    }

private:
    std::unordered_map<const Object*, Object*> m_copies;
};

}  // namespace Engine
