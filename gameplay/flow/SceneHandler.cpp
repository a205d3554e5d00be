/*
 * Loads groups of scenes under a key and ties each SceneRoot to the load that brought its scene
 * in. LoadScenario issues a ticket and queues it by scene name; LoadOf matches a root to a queued
 * ticket while its scene is being built, and SceneLoadDone then files the scene by handle.
 * Unloading drops the key's tickets, which is how loads still under way are recognised as dead and
 * discarded on arrival. RegisterRoot moves the shared attachment point on for the next piece.
 */
#include "gameplay/flow/SceneHandler.h"

#include "core/Debugger.h"
#include "core/SharedSystems.h"
#include "gameplay/flow/SceneRoot.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBGameplay {

void SceneHandler::LoadScenario(const std::string& key, const std::string& scene,
                                Callback sceneLoaded, bool resetPosition, bool keepSamePos) {
    LoadScenario(key, std::vector<std::string>{scene}, std::move(sceneLoaded), resetPosition,
                 keepSamePos);
}

void SceneHandler::LoadScenario(const std::string& key, const std::vector<std::string>& scenes,
                                Callback scenarioLoaded, bool resetPosition, bool keepSamePos) {
    // RegisterRoot falls back on this key for roots whose scene has no load on record.
    m_currentLoadingStage = key;
    Engine::Vector3 base;
    if (keepSamePos) {
        base = m_lastScenarioStartPosition;
    } else if (resetPosition) {
        m_nextRootPosition = Engine::Vector3::zero();
        m_lastScenarioStartPosition = Engine::Vector3::zero();
        base = Engine::Vector3::zero();
    } else {
        base = m_nextRootPosition;
        m_lastScenarioStartPosition = base;
    }
    // With the attachment point at z 40 and an offset of 5, a plain load records 40 as its start
    // and attaches at 45. A following keepSamePos load starts from 40 again and also attaches at
    // 45.
    m_nextRootPosition = base + m_sceneStartOffset;

    // A key can be unloaded and loaded again while old scenes are still arriving. If "l0s0" had
    // ticket 1 and now has 2, a late scene with ticket 1 is not taken for the new scenario.
    const Load load{key, ++m_lastTicket};
    m_keyTickets[key].push_back(load.ticket);
    std::vector<std::string>& names = m_loadedSceneNames[key];
    Engine::Ref<SceneHandler> self(this);
    for (const std::string& name : scenes) {
        names.push_back(name);
        // Queued before the load is asked for, because LoadOf needs the entry while the scene is
        // being built.
        m_pendingLoads[name].push_back(load);
        Engine::SceneManager::LoadScene(name, Engine::LoadSceneMode::Additive,
                                        [self, name, load](Engine::Scene scene, bool loaded) {
                                            if (SceneHandler* handler = self.Get())
                                                handler->SceneLoadDone(name, load, scene, loaded);
                                        });
    }
    // The wait is one frame and is not tied to SceneLoadDone.
    if (scenarioLoaded) CallNextFrame(std::move(scenarioLoaded));
}

void SceneHandler::SceneLoadDone(const std::string& name, const Load& load, Engine::Scene scene,
                                 bool loaded) {
    // Failed loads leave the queue too; otherwise a dead entry at the front would be matched to
    // the next scene of that name. A scene listed twice in one call has two entries with the same
    // ticket, and each completion removes one.
    if (auto it = m_pendingLoads.find(name); it != m_pendingLoads.end()) {
        std::deque<Load>& queue = it->second;
        auto mine = std::find_if(queue.begin(), queue.end(),
                                 [&load](const Load& l) { return l.ticket == load.ticket; });
        if (mine != queue.end()) queue.erase(mine);
        if (queue.empty()) m_pendingLoads.erase(it);
    }
    if (!loaded) return;
    if (!IsLive(load)) {
        // Unloaded while it was still loading.
        m_sceneLoads.erase(scene.handle());
        Engine::SceneManager::UnloadScene(scene);
        return;
    }
    // Overwrites whatever LoadOf matched by name, since here the load is known for certain.
    m_sceneLoads[scene.handle()] = load;
}

bool SceneHandler::IsLive(const Load& load) const {
    auto it = m_keyTickets.find(load.key);
    return it != m_keyTickets.end() &&
           std::find(it->second.begin(), it->second.end(), load.ticket) != it->second.end();
}

const SceneHandler::Load* SceneHandler::LoadOf(const SceneRoot& root) {
    const Engine::Scene scene = root.gameObject().scene();
    if (auto it = m_sceneLoads.find(scene.handle()); it != m_sceneLoads.end()) return &it->second;
    // Its scene is being built: the oldest load of that name not yet done.
    auto pending = m_pendingLoads.find(scene.name());
    if (pending == m_pendingLoads.end() || pending->second.empty()) return nullptr;
    // Stored by handle so that further roots in the same scene get the same load after the queue
    // has moved on. Map entries do not move, so the returned pointer holds until this entry is
    // erased.
    auto [slot, added] = m_sceneLoads.emplace(scene.handle(), pending->second.front());
    return &slot->second;
}

bool SceneHandler::AcceptsRoot(const SceneRoot& root) {
    const Load* load = LoadOf(root);
    // A root with no load on record is accepted: its scene was not brought in by the handler.
    return !load || IsLive(*load);
}

void SceneHandler::RegisterRoot(SceneRoot& root) {
    m_nextRootForward = root.EndPointForward().normalized();
    // EndPoint is added as an offset: a root at z 10 with an end point of 20 puts the next piece
    // at 30.
    m_nextRootPosition = root.transform().position() + root.EndPoint();
    const Load* load = LoadOf(root);
    const std::string& key = load ? load->key : m_currentLoadingStage;
    m_loadedSceneRoots[key].emplace_back(&root);
}

std::vector<SceneRoot*> SceneHandler::GetAllRootsForScenario(const std::string& key) const {
    std::vector<SceneRoot*> out;
    auto it = m_loadedSceneRoots.find(key);
    if (it == m_loadedSceneRoots.end()) return out;
    for (const auto& root : it->second) {
        // Roots destroyed since registering leave empty refs, which are skipped; the rest keep
        // registration order.
        if (SceneRoot* live = root.Get()) out.push_back(live);
    }
    return out;
}

std::vector<std::string> SceneHandler::GetSceneNamesForScenario(const std::string& key) const {
    auto it = m_loadedSceneNames.find(key);
    return it == m_loadedSceneNames.end() ? std::vector<std::string>{} : it->second;
}

void SceneHandler::UnloadStage(const std::string& key) {
    if (auto it = m_loadedSceneRoots.find(key); it != m_loadedSceneRoots.end()) {
        for (const auto& root : it->second) {
            if (SceneRoot* live = root.Get()) Engine::GameObject::Destroy(&live->gameObject());
        }
    }
    // Its scenes go whether or not they registered a root; those still
    // loading go when they are done (their generation is dead by then).
    std::vector<int> handles;
    // Handles are collected first because erasing inside this loop would invalidate its iterator.
    for (const auto& [handle, load] : m_sceneLoads) {
        if (load.key == key) handles.push_back(handle);
    }
    for (int handle : handles) {
        m_sceneLoads.erase(handle);
        Engine::SceneManager::UnloadScene(Engine::Scene(handle));
    }
}

void SceneHandler::Forget(const std::string& key) {
    m_loadedSceneNames.erase(key);
    m_loadedSceneRoots.erase(key);
    // Dropping the tickets makes IsLive false for loads still under way; their m_pendingLoads
    // entries stay until SceneLoadDone removes them.
    m_keyTickets.erase(key);
}

void SceneHandler::UnloadScenario(const std::string& key, Callback callback) {
    // Must come before Forget, which erases the root list this step walks.
    UnloadStage(key);
    Forget(key);
    CallNextFrame(std::move(callback));
}

void SceneHandler::UnloadAll(Callback callback) {
    std::vector<std::string> keys;
    for (const auto& [key, names] : m_loadedSceneNames)
        keys.push_back(key);
    // A key can have roots but no names: a root from a scene loaded elsewhere is filed under the
    // last key even after that scenario was unloaded.
    for (const auto& [key, roots] : m_loadedSceneRoots) {
        if (!m_loadedSceneNames.count(key)) keys.push_back(key);
    }
    for (const std::string& key : keys)
        UnloadStage(key);
    m_loadedSceneNames.clear();
    m_loadedSceneRoots.clear();
    m_keyTickets.clear();
    CallNextFrame(std::move(callback));
}

void SceneHandler::CallNextFrame(Callback callback) {
    if (!callback) return;
    // The routine gets a copy, leaving this callback usable if the start is refused.
    if (!StartRoutine(CallbackNextFrame(callback)).IsRunning()) {
        // Refused (the handler is switched off): the caller still hears back.
        ZBCore::Debugger::Warning("SceneHandler: cannot wait a frame; calling back at once",
                                  SharedSystems::GAME_CORE);
        callback();
    }
}

// The callback is taken by value so the suspended routine owns it; a reference could dangle by the
// next frame.
Engine::Routine SceneHandler::CallbackNextFrame(Callback callback) {
    Engine::NextFrame next;
    co_await next;
    callback();
}

}  // namespace ZBGameplay
