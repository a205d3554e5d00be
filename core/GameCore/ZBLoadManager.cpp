/*
 * Builds the loading screen and tracks, by address, the objects that still need it. The settings
 * wait is added to the screen as a component and registers itself on its first frame. When the
 * last registered object leaves, the screen is destroyed and the closing event raised.
 */
#include "core/GameCore/ZBLoadManager.h"

#include "core/Debugger.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBGameCore {

void ZBLoadManager::Initialise(Engine::Ref<Interface::GameCoreInterface> gameCoreInterface,
                               Engine::GameObject* canvasObject) {
    Interface::GameCoreInterface* del = gameCoreInterface.Get();
    if (del && !del->GetLoadingScreenPrefab().empty() && canvasObject) {
        // A template that yields no object falls through to the warning and then to the prompt
        // below, as if there were no screen.
        if (Engine::GameObject* screen = del->GetLoadingScreenPrefab().Instantiate(canvasObject)) {
            m_loadScreen = screen;
            screen->AddComponent<ZBLoadGameSettings>();
            Engine::GameObject::DontDestroyOnLoad(screen);
            return;
        }
        ZBCore::Debugger::Warning("ZBLoadManager: the loading-screen template could not be made",
                                  SharedSystems::CORE);
    }
    if (auto* core = ZBCore::Ziroduzi::Core()) core->TryShowIDFAPopUp({});
}

void ZBLoadManager::AddObject(const void* objectReference) {
    // One entry per address means a single unregistration is enough, however often the object was
    // added.
    if (std::find(m_objectsRegistered.begin(), m_objectsRegistered.end(), objectReference) ==
        m_objectsRegistered.end())
        m_objectsRegistered.push_back(objectReference);
}

void ZBLoadManager::UnregisterObject(const void* objectReference) {
    // Only the change to "nothing registered" closes: an unknown object, or a second
    // unregistration, must not announce the closing again.
    if (std::erase(m_objectsRegistered, objectReference) == 0) return;
    if (!m_objectsRegistered.empty()) return;
    // There may be no screen, or it may already be gone; the closing is still logged and
    // announced.
    if (Engine::GameObject* screen = m_loadScreen.Get()) Engine::GameObject::Destroy(screen);
    ZBCore::Debugger::Log(
        fmt::format("ZBLoadManager: loading screen closed on frame {}", Engine::Time::frameCount()),
        SharedSystems::CORE);
    Events::ZBLoadEvents::SendLoadScreenClosedEvent();
}

}  // namespace ZBGameCore
