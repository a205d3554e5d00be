#pragma once

#include "core/GameCore/GameCoreInterface.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBGameCore {

// The loading gate: the loading screen stays up while any registered object
// has not unregistered; when none is left it goes and
// ZBLoadEvents.LoadScreenClosedEvent is raised (again at every later
// unregistration that finds the list empty).
class ZBLoadManager {
public:
    // Builds the loading screen under the canvas object when the interface,
    // its template and the canvas are all there; otherwise there is none.
    void Initialise(Engine::Ref<Interface::GameCoreInterface> gameCoreInterface,
                    Engine::GameObject* canvasObject);

    // Objects are known by address only; adding one twice keeps it once.
    void AddObject(const void* objectReference);
    void UnregisterObject(const void* objectReference);

    std::size_t registeredCount() const { return m_objectsRegistered.size(); }
    Engine::GameObject* loadScreen() const { return m_loadScreen.Get(); }

private:
    std::vector<const void*> m_objectsRegistered;
    Engine::Ref<Engine::GameObject> m_loadScreen;
};

}  // namespace ZBGameCore
