/*
 * Ties a new component to the object being built and passes its switch and its routines on to the
 * world. The constructor finds that object through ConstructionScope, so a component made
 * elsewhere has none and expires at once. StartRoutine checks the component's state before the
 * scheduler sees the routine.
 */
#include "platform/engine/Component.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace Engine {

namespace detail {
const std::string& NoName() {
    // Static, because callers receive a reference that must outlive the call.
    static const std::string none;
    return none;
}
}  // namespace detail

Component::Component() : m_gameObject(detail::ConstructionScope::Current()) {
    if (m_gameObject) return;
    Platform::Log::Error("engine",
                         "a component was constructed outside AddComponent; refused: it has no "
                         "object and never runs");
    Expire();
}

Component::~Component() = default;

GameObject& Component::Unattached() {
    throw MissingReferenceError(
        "the component was constructed outside AddComponent and has no object");
}

void Component::SetEnabled(bool enabled) {
    detail::World::Get().SetEnabled(*this, enabled);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // An empty routine is ignored without a log entry.
    if (!routine) return {};
    // Must come first: the checks below read m_gameObject, also for their messages.
    if (!m_gameObject) {
        Platform::Log::Warning("engine",
                               "routine not started: the component was made outside AddComponent");
        return {};
    }
    if (!IsAlive() || m_destroying || m_gameObject->m_destroying) {
        Platform::Log::Warning("engine",
                               "routine not started on '{}': the component is being destroyed",
                               m_gameObject->name());
        return {};
    }
    // The object counts as inactive when one above it is, even if its own switch is on.
    if (!m_enabled || !m_gameObject->activeInHierarchy()) {
        Platform::Log::Warning("engine", "routine not started on '{}': the component is {}",
                               m_gameObject->name(),
                               m_enabled ? "on an inactive object" : "disabled");
        return {};
    }
    return detail::World::Get().routines().Start(*this, std::move(routine));
}

bool Component::StopRoutine(const RoutineHandle& handle) {
    // Passing this lets the scheduler refuse a handle that belongs to another component.
    return detail::World::Get().routines().Stop(handle, this);
}

void Component::StopAllRoutines() {
    detail::World::Get().routines().StopAllOf(*this);
}

bool RoutineHandle::IsRunning() const {
    return detail::World::Get().routines().IsRunning(*this);
}

}  // namespace Engine
