#pragma once

#include <cstdint>

namespace Engine {

class Component;
class Object;

namespace detail {

// Shared between an engine object and the weak handles to it. The object
// clears `object` when it is destroyed; the block itself lives until the last
// handle lets go. Main thread only (plain counter).
struct LifeBlock {
    Object* object = nullptr;
    std::uint32_t refs = 1;  // one for the object, one per handle
};

inline void Retain(LifeBlock* b) noexcept {
    if (b) ++b->refs;
}
// GCC 12 reads a handle's release after the last one's delete as a use after free when both
// are inlined into one function (a false positive: the count guards the delete).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
inline void Release(LifeBlock* b) noexcept {
    if (b && --b->refs == 0) delete b;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

class World;

}  // namespace detail

// Base of everything the engine owns and hands out weak handles to
// (GameObject and Component). Not copyable; created only by the engine.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique for the life of the process, increasing in creation order.
    std::uint64_t instanceId() const { return m_instanceId; }
    // False once the engine has destroyed the object (handles read null from then on).
    bool IsAlive() const { return m_life && m_life->object; }

    static detail::LifeBlock* LifeOf(const Object* o) { return o ? o->m_life : nullptr; }

protected:
    Object();

private:
    friend class detail::World;
    friend class Component;
    // Handles read null from now on; the memory itself is freed later.
    void Expire() noexcept;

    detail::LifeBlock* m_life;
    std::uint64_t m_instanceId;
};

}  // namespace Engine
