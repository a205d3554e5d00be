#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

#include <string>

namespace ZBServer {

// The game's plug into the backend client: the force-upgrade pop-up, the
// client A/B test list and the game's own record types.
class ServerInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBServer.ServerInterface";
    static void RegisterType();

    virtual Engine::TemplateRef GetForceUpgradePopUp() const { return m_prefabForceUpgradePopUp; }
    virtual Engine::TemplateRef GetForceABSystemPrefab() const { return m_prefabForceABSystem; }
    // The game registers its record types here; the base registers none.
    virtual void RegisterServerObjects() {}
    // Packaged path of the client A/B test list asset ("" when none is set).
    const std::string& GetClientAB() const { return m_clientAB; }

protected:
    Engine::TemplateRef m_prefabForceUpgradePopUp;
    Engine::TemplateRef m_prefabForceABSystem;
    std::string m_clientAB;
};

}  // namespace ZBServer
