#pragma once

#include "core/Utils/BaseBehaviour.h"
#include "platform/engine/Ref.h"

// A plainer scene singleton than MonoSingleton: the first T created becomes
// the instance; later ones stay but are not it. Destroying the instance
// clears it; destroying any other T leaves it alone. Nothing is found or
// made on demand. A derived OnCreate must call this one first.
template <class T>
class SimpleSingleton : public ZBCore::Utils::BaseBehaviour {
public:
    // The held instance, or null.
    static T* Instance() { return m_instance.Get(); }

    void OnCreate() override {
        if (!m_instance) m_instance = static_cast<T*>(this);
    }

protected:
    void OnBehaviourDestroy() override {
        if (m_instance.Get() == static_cast<T*>(this)) m_instance.Reset();
    }

private:
    static inline Engine::Ref<T> m_instance;
};
