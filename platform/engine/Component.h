#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Collider;
class Collider2D;
class GameObject;
class Transform;
struct Collision;

namespace detail {
class RoutineScheduler;
}

// Base of every behaviour attached to a GameObject. The engine owns it (see
// GameObject::AddComponent) and calls the virtual hooks below; override the
// ones you need, as public members. Only components that override OnUpdate,
// OnFixedUpdate or OnLateUpdate cost anything per frame.
//
// Life cycle, in order:
//   OnCreate      once, inside AddComponent, or when the object first becomes
//                 active if it was added to an inactive one (scene and
//                 template files: after the whole file is built and its
//                 references are set);
//   OnEnable      each time it becomes enabled with its object active;
//   OnFirstFrame  once, at the start of the next frame, before its first update;
//   OnFixedUpdate / OnUpdate / OnLateUpdate   every fixed step / frame while enabled;
//   OnDisable     each time it stops being enabled and active (always before OnDestroy);
//   OnDestroy     once, when destroyed, if OnCreate ran.
// Routines it started stop when it is disabled, deactivated or destroyed,
// just before its OnDisable. From a Destroy() call on it (or on its object or
// one above) until the end of the frame, when it goes, it gets no
// OnFirstFrame, no updates and no routine steps. The hierarchy and
// application notices come when they happen, from OnCreate on.
//
// Only GameObject::AddComponent (and the files and templates built through
// it) makes a working component. One constructed any other way is refused:
// logged, never alive, handles to it read null, gameObject() and transform()
// throw MissingReferenceError, its queries find nothing and its other
// members do nothing.
class Component : public Object {
public:
    ~Component() override;

    // Throw MissingReferenceError on a component made outside AddComponent.
    GameObject& gameObject() const { return m_gameObject ? *m_gameObject : Unattached(); }
    Transform& transform() const;
    // Empty on a component made outside AddComponent.
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // The component's own switch (true by default).
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // OnEnable has run and OnDisable has not since.
    bool isActiveAndEnabled() const { return m_live; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component; its first step runs now.
    // Refused (logged, empty handle) while the component is disabled, its
    // object inactive, or it is being destroyed.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine this component started; others are left alone (false).
    bool StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, sent by physics to the components of the objects involved.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    // The same for 2D triggers.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

    // Application notices, sent by the host to every live component.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Hierarchy notices, to components whose OnCreate ran, enabled or not,
    // at once (those of destroyed children: at the end of the destroy pass).
    // The parent of its object, or of one above it, changed:
    virtual void OnTransformParentChanged() {}
    // The list of its object's children changed: one added (made under it
    // or moved there), removed (moved away or destroyed) or reordered.
    virtual void OnTransformChildrenChanged() {}

protected:
    Component();

private:
    friend class GameObject;
    friend class detail::World;
    friend class detail::RoutineScheduler;

    [[noreturn]] static GameObject& Unattached();

    GameObject* m_gameObject;
    bool m_enabled = true;
    bool m_created = false;          // OnCreate ran
    bool m_live = false;             // OnEnable ran, OnDisable not yet
    bool m_started = false;          // OnFirstFrame ran
    bool m_startQueued = false;      // waiting for the next first-frame pass
    bool m_destroyQueued = false;    // Destroy() called; goes at the end of the frame
    bool m_destroying = false;       // destruction under way
    bool m_destroyNotified = false;  // OnDestroy ran
    bool m_parked = false;           // goes at the end of the frame: no first frame, updates, steps
    std::uint8_t m_callbacks = 0;    // per-frame hooks the type overrides
    std::int32_t m_listIndex[3] = {-1, -1, -1};
    std::int32_t m_worldIndex = -1;
    std::vector<std::uint32_t> m_routines;  // scheduler slots of the routines it owns
};

}  // namespace Engine

// The members above that need the object (name, transform, the component
// queries) are defined there; a component file needs no other include.
#include "platform/engine/GameObject.h"
