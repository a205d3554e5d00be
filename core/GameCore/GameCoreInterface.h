/*
 * A component that carries one template reference, which callers can only read; the load manager
 * builds the loading screen from it unless it is empty.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

namespace ZBGameCore::Interface {

// Editor-set loading-screen template of the game core.
class GameCoreInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameCore.Interface.GameCoreInterface";
    static void RegisterType();

    const Engine::TemplateRef& GetLoadingScreenPrefab() const { return m_loadingScreenPrefab; }

protected:
    Engine::TemplateRef m_loadingScreenPrefab;
};

}  // namespace ZBGameCore::Interface
