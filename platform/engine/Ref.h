#pragma once

#include "platform/engine/Object.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Engine {

// Thrown when a null or destroyed handle is dereferenced. Engine callbacks and
// routines catch and log it, so one stale handle never stops the frame loop.
class MissingReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Weak handle to an engine object (a GameObject or a component, or an
// interface such a component implements). Copyable and cheap; reads as null
// once the object is destroyed, never dangles. The engine keeps ownership.
// Main thread only.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) { Assign(p); }
    Ref(T& p) { Assign(&p); }

    // The same GCC 12 false positive as detail::Release: a copy read after another handle's delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    Ref(const Ref& o) noexcept : m_block(o.m_block), m_ptr(o.m_ptr) { detail::Retain(m_block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    Ref(Ref&& o) noexcept
        : m_block(std::exchange(o.m_block, nullptr)), m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& o)
    noexcept : m_block(o.m_block), m_ptr(o.m_ptr) { detail::Retain(m_block); }

    Ref& operator=(const Ref& o) noexcept {
        Ref(o).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    ~Ref() { detail::Release(m_block); }

    // The object, or null when never set or destroyed.
    T* Get() const noexcept { return m_block && m_block->object ? m_ptr : nullptr; }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }

    // Checked downcast (or cross-cast): null when the object is not a U.
    template <class U>
    Ref<U> As() const {
        T* p = Get();
        return Ref<U>(p ? dynamic_cast<U*>(p) : nullptr);
    }

    void Reset() noexcept { Ref().swap(*this); }
    void swap(Ref& o) noexcept {
        std::swap(m_block, o.m_block);
        std::swap(m_ptr, o.m_ptr);
    }

    // Equal when both point at the same live object, whatever type each
    // views it through (a component and an interface it implements); all
    // null handles (never set or destroyed) compare equal.
    template <class U>
    bool operator==(const Ref<U>& o) const noexcept {
        return LiveObject() == o.LiveObject();
    }
    bool operator==(std::nullptr_t) const noexcept { return Get() == nullptr; }
    bool operator==(const T* p) const noexcept { return Get() == p; }

    // For sets and maps of handles (std::hash<Ref<T>>): the same for every
    // handle to one object, through any type, and it stays so after the
    // object is destroyed, so a set still finds the handle it holds. Two
    // handles to different destroyed objects compare equal but hash apart:
    // drop handles from a set when their object goes (OnDestroy).
    std::size_t Hash() const noexcept { return std::hash<const void*>()(m_block); }

private:
    template <class>
    friend class Ref;

    void Assign(T* p) {
        if (!p) return;
        const Object* o;
        if constexpr (std::is_base_of_v<Object, T>) {
            o = p;
        } else {
            static_assert(std::is_polymorphic_v<T>,
                          "Ref<T> needs an engine object or a polymorphic interface");
            o = dynamic_cast<const Object*>(p);
        }
        m_block = Object::LifeOf(o);
        if (!m_block || !m_block->object) {  // not an engine object, or already gone
            m_block = nullptr;
            return;
        }
        detail::Retain(m_block);
        m_ptr = p;
    }

    const Object* LiveObject() const noexcept { return m_block ? m_block->object : nullptr; }

    T& Deref() const {
        T* p = Get();
        if (!p) {
            throw MissingReferenceError(std::string("dereferenced a null or destroyed Ref<") +
                                        typeid(T).name() + ">");
        }
        return *p;
    }

    detail::LifeBlock* m_block = nullptr;
    T* m_ptr = nullptr;
};

// Checked cast between handle types: null when the object is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return r.template As<T>();
}

}  // namespace Engine

template <class T>
struct std::hash<Engine::Ref<T>> {
    std::size_t operator()(const Engine::Ref<T>& r) const noexcept { return r.Hash(); }
};
