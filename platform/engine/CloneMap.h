#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// Originals and their copies while GameObject::Instantiate copies a tree. A
// link to an object or component of the copied tree becomes a link to its
// copy; a link to anything else is kept as it is.
class CloneMap {
public:
    void Reserve(std::size_t n) { m_copies.reserve(n); }
    void Add(const Object& original, Object& copy) {
        m_copies.emplace_back(&original, &copy);
        m_sorted = false;
    }
    // The copy of `original`, or null when it is not part of the copied tree.
    Object* CopyOf(const Object* original) const {
        if (!m_sorted) {
            // Added all at once, then looked up: one sort beats a node per entry.
            std::sort(m_copies.begin(), m_copies.end(), [](const Entry& a, const Entry& b) {
                return std::less<const Object*>{}(a.first, b.first);
            });
            m_sorted = true;
        }
        auto it = std::lower_bound(
            m_copies.begin(), m_copies.end(), original,
            [](const Entry& e, const Object* o) { return std::less<const Object*>{}(e.first, o); });
        return it != m_copies.end() && it->first == original ? it->second : nullptr;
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
    using Entry = std::pair<const Object*, Object*>;
    mutable std::vector<Entry> m_copies;
    mutable bool m_sorted = true;
};

}  // namespace Engine
