#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeName.h"

namespace ZBCore::Utils {

// Base of a scene singleton: one T per process, found in the loaded scenes or
// made on demand, initialised once through Init and kept across scene changes.
//
// Life cycle, in order:
//   creation (OnCreate, the base's): the first T becomes the instance; any
//             later T removes itself (the component only) at once;
//   Init      once per instance, right after it became the instance, before
//             Instance returns it; the object is then kept across scenes;
//   the rest as Engine::Component (OnDestroy is BaseBehaviour's; derived
//   classes use OnBehaviourDestroy).
// A destroyed instance is forgotten: the next Instance finds or makes a new
// one and initialises it. While the application quits, Instance finds and
// makes nothing and may answer null.
template <class T>
class MonoSingleton : public BaseBehaviour {
public:
    // The singleton, found or made; null only while the application quits.
    static T* Instance() {
        if (T* live = s_instance.Get()) return live;
        // The instance Init ran for is gone (or there never was one).
        s_isInitialized = false;
        if (Engine::Application::IsQuitting()) return nullptr;
        if (T* found = Engine::GameObject::FindObjectOfType<T>()) {
            s_instance = found;
        } else {
            s_isTemporaryInstance = true;
            Engine::GameObject* object = Engine::GameObject::Create(Engine::TypeFullName<T>());
            T* made = object->template AddComponent<T>();  // its OnCreate takes the slot
            if (!s_instance && made) s_instance = made;
        }
        InitialiseInstance();
        return s_instance.Get();
    }

    // A live instance exists; never makes one.
    static bool Exist() { return static_cast<bool>(s_instance); }

    // Instance() had to make the object itself.
    static bool isTemporaryInstance() { return s_isTemporaryInstance; }

    // Like Instance, but looks for and makes a D.
    template <class D>
    static D* GetTypedInstance() {
        static_assert(std::is_base_of_v<T, D>);
        if (T* live = s_instance.Get()) return dynamic_cast<D*>(live);
        s_isInitialized = false;
        if (Engine::Application::IsQuitting()) return nullptr;
        if (D* found = Engine::GameObject::FindObjectOfType<D>()) {
            s_instance = found;
        } else {
            s_isTemporaryInstance = true;
            Engine::GameObject* object = Engine::GameObject::Create(Engine::TypeFullName<D>());
            D* made = object->template AddComponent<D>();
            if (!s_instance && made) s_instance = made;
        }
        InitialiseInstance();
        return dynamic_cast<D*>(s_instance.Get());
    }

    // Does nothing: `Instance()->Touch()` only brings the singleton into being.
    void Touch() {}

    // Answers false; nothing reads it (every singleton is kept across scenes).
    virtual bool PerisistBetweenScenes() const { return false; }

    void OnCreate() final {
        if (!s_instance) {
            s_isInitialized = false;
            s_instance = static_cast<T*>(this);
        } else if (s_instance.Get() != this) {
            Engine::GameObject::DestroyImmediate(this);
            return;
        }
        InitialiseInstance();
    }

protected:
    virtual void Init() = 0;

private:
    static void InitialiseInstance() {
        T* instance = s_instance.Get();
        if (s_isInitialized || !instance) return;
        Engine::GameObject::DontDestroyOnLoad(&instance->gameObject());
        s_isInitialized = true;
        static_cast<MonoSingleton*>(instance)->Init();
    }

    static inline Engine::Ref<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline bool s_isTemporaryInstance = false;
};

}  // namespace ZBCore::Utils
