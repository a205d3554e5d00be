#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZBGameplay {

class SceneRoot;

// Builds a level out of piece scenes loaded additively and chained end to
// start. A group of scenes loaded together is a scenario, named by a key
// (LevelOrderManager.GetSenarioKey). Each piece's SceneRoot places itself at
// the attachment point when its scene is built and registers under the
// scenario its scene was loaded for, so scenarios generated in one frame
// keep their own roots.
//
// Generating: the base position is the last scenario's start (keepSamePos,
// which wins), the origin (resetPosition, which also resets the attachment
// point and the last start) or the attachment point (which becomes the last
// start); the attachment point becomes the base plus m_sceneStartOffset;
// the scenes are loaded additively; the callback runs one frame later.
// Unloading destroys the scenario's roots and unloads its scenes (also those
// of a scenario that registered no root, and those still loading), then
// calls back one frame later. The attachment point and direction persist
// across scenarios; unloading leaves them.
//
// Scene singleton (Init does nothing). Main thread only.
class SceneHandler final : public ZBCore::Utils::MonoSingleton<SceneHandler> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.SceneHandler";
    static void RegisterType();

    using Callback = std::function<void()>;

    void LoadScenario(const std::string& key, const std::string& scene, Callback sceneLoaded = {},
                      bool resetPosition = false, bool keepSamePos = false);
    void LoadScenario(const std::string& key, const std::vector<std::string>& scenes,
                      Callback scenarioLoaded = {}, bool resetPosition = false,
                      bool keepSamePos = false);
    void UnloadScenario(const std::string& key, Callback callback = {});
    void UnloadAll(Callback callback = {});

    // The live roots registered under the key; none for an unknown key.
    std::vector<SceneRoot*> GetAllRootsForScenario(const std::string& key) const;
    // The scene names recorded for the key; none for an unknown key.
    std::vector<std::string> GetSceneNamesForScenario(const std::string& key) const;

    // False for a root whose scene was loaded for a scenario unloaded since:
    // it is neither placed nor registered, and goes with its scene.
    bool AcceptsRoot(const SceneRoot& root);
    // The next direction and attachment point taken from the root, which is
    // filed under the scenario its scene was loaded for (the scenario
    // generated last when its scene was not loaded by the handler).
    void RegisterRoot(SceneRoot& root);

    const Engine::Vector3& OrientationForNextRoot() const { return m_nextRootForward; }
    const Engine::Vector3& PositionForNextRoot() const { return m_nextRootPosition; }
    const Engine::Vector3& LastScenarioStartlPosition() const {
        return m_lastScenarioStartPosition;
    }
    bool IsUsingOrientation() const { return m_useOrientation; }

    void SetSceneStartOffset(const Engine::Vector3& offset) { m_sceneStartOffset = offset; }
    void SetUseOrientation(bool on) { m_useOrientation = on; }

protected:
    void Init() override {}

private:
    // One generation of a scenario; loads of a key unloaded since are dead.
    struct Load {
        std::string key;
        std::uint64_t ticket = 0;
    };

    bool IsLive(const Load& load) const;
    // The generation the root's scene was loaded for, when the handler loaded it.
    const Load* LoadOf(const SceneRoot& root);
    void SceneLoadDone(const std::string& name, const Load& load, Engine::Scene scene, bool loaded);
    void UnloadStage(const std::string& key);
    void Forget(const std::string& key);
    void CallNextFrame(Callback callback);
    static Engine::Routine CallbackNextFrame(Callback callback);

    Engine::Vector3 m_sceneStartOffset;
    bool m_useOrientation = false;
    Engine::Vector3 m_nextRootForward = Engine::Vector3::forward();
    Engine::Vector3 m_nextRootPosition;
    Engine::Vector3 m_lastScenarioStartPosition;
    std::map<std::string, std::vector<std::string>> m_loadedSceneNames;
    std::map<std::string, std::vector<Engine::Ref<SceneRoot>>> m_loadedSceneRoots;
    std::string m_currentLoadingStage;

    // Loads asked for and not yet done, by scene name, in the order asked
    // (the engine carries them out in that order).
    std::map<std::string, std::deque<Load>> m_pendingLoads;
    // Loaded scenes by handle.
    std::map<int, Load> m_sceneLoads;
    // The generations of each known key.
    std::map<std::string, std::vector<std::uint64_t>> m_keyTickets;
    std::uint64_t m_lastTicket = 0;
};

}  // namespace ZBGameplay
