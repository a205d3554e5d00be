#include "core/GameCore/ZBLoadManager.h"

#include "core/GameCore/ZBLoadEvents.h"
#include "core/Ziroduzi.h"

#include <algorithm>

namespace ZBGameCore {

void ZBLoadManager::Initialise(Engine::Ref<Interface::GameCoreInterface> gameCoreInterface,
                               Engine::GameObject* canvasObject) {
    Interface::GameCoreInterface* del = gameCoreInterface.Get();
    if (del && !del->GetLoadingScreenPrefab().empty() && canvasObject) {
        if (Engine::GameObject* screen = del->GetLoadingScreenPrefab().Instantiate(canvasObject)) {
            m_loadScreen = screen;
            Engine::GameObject::DontDestroyOnLoad(screen);
            return;
        }
    }
    if (auto* core = ZBCore::Ziroduzi::Core()) core->TryShowIDFAPopUp({});
}

void ZBLoadManager::AddObject(const void* objectReference) {
    if (std::find(m_objectsRegistered.begin(), m_objectsRegistered.end(), objectReference) ==
        m_objectsRegistered.end())
        m_objectsRegistered.push_back(objectReference);
}

void ZBLoadManager::UnregisterObject(const void* objectReference) {
    std::erase(m_objectsRegistered, objectReference);
    if (!m_objectsRegistered.empty()) return;
    if (Engine::GameObject* screen = m_loadScreen.Get()) Engine::GameObject::Destroy(screen);
    Events::ZBLoadEvents::SendLoadScreenClosedEvent();
}

}  // namespace ZBGameCore
