/*
 * Owns routines started by plain code through one component, found by a weak static handle. Run
 * makes that component on demand, while Stop and StopAll only look it up and so create nothing.
 */
#include "platform/engine/RoutineRunner.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace Engine {

Ref<RoutineRunner> RoutineRunner::s_instance;

RoutineRunner& RoutineRunner::Instance() {
    // A live runner whose object is pending destroy is passed over, and a new one takes its place
    // in the handle.
    if (RoutineRunner* r = s_instance.Get(); r && !r->gameObject().IsPendingDestroy()) return *r;
    detail::World::Scope scope;
    GameObject* object = GameObject::Create(OBJECT_NAME);
    GameObject::DontDestroyOnLoad(object);
    s_instance = object->AddComponent<RoutineRunner>();
    return *s_instance;
}

bool RoutineRunner::Exists() {
    return static_cast<bool>(s_instance);
}

RoutineHandle RoutineRunner::Run(Routine routine) {
    return Instance().StartRoutine(std::move(routine));
}

bool RoutineRunner::Stop(const RoutineHandle& handle) {
    RoutineRunner* r = s_instance.Get();
    return r && r->StopRoutine(handle);
}

void RoutineRunner::StopAll() {
    if (RoutineRunner* r = s_instance.Get()) r->StopAllRoutines();
}

void RoutineRunner::Reset() {
    s_instance.Reset();
}

}  // namespace Engine
