#pragma once

#include "core/GameCore/GameCoreInterface.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBGameCore {

// The loading gate: the loading screen stays up while any registered object has not
// unregistered. When an unregistration leaves nothing registered, the screen goes and
// ZBLoadEvents.LoadScreenClosedEvent is raised; an unregistration that changes nothing (an
// object never registered, or one already gone) raises nothing. Objects may register again
// later: the list emptying again raises the event again but brings no screen back.
class ZBLoadManager {
public:
    // Builds the loading screen under the canvas object, with the settings wait on it, when
    // the interface, its template and the canvas are all there; otherwise there is none and the
    // tracking prompt is tried at once.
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
