#include "platform/engine/Object.h"

namespace Engine {

namespace {
// Never reset: ids stay unique across engine resets, so a stale id never aliases.
std::uint64_t s_nextInstanceId = 1;
}  // namespace

Object::Object() : m_life(new detail::LifeBlock), m_instanceId(s_nextInstanceId++) {
    m_life->object = this;
}

Object::~Object() {
    Expire();
    detail::Release(m_life);
    m_life = nullptr;
}

void Object::Expire() noexcept {
    if (m_life) m_life->object = nullptr;
}

}  // namespace Engine
