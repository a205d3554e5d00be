/*
 * Connects the backend client to the rest of the program at start-up. One call hands the component
 * registration to the engine's registry and fills three factory slots in ZBCore::ServiceFactories.
 * Code that builds services through those slots sees core interfaces and a plain
 * Engine::Component, and the lambdas here turn them back into this layer's own types.
 */
#include "server/ServerTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ABTestOptionItem.h"
#include "server/ABTestSelectionCell.h"
#include "server/ABTestsSelection.h"
#include "server/ClientABTestSystem.h"
#include "server/PlayerHandler.h"
#include "server/PopupForceUpgrade.h"
#include "server/Server.h"

#include <stdexcept>

namespace ZBServer {

void ServerInterface::RegisterType() {
    // The strings are the names the registry knows the members by, so a member renamed in C++
    // keeps its registered name until its string changes too.
    Engine::ComponentRegistry::Register<ServerInterface>(TYPE_NAME)
        .Field("m_prefabForceUpgradePopUp", &ServerInterface::m_prefabForceUpgradePopUp)
        .Field("m_prefabForceABSystem", &ServerInterface::m_prefabForceABSystem)
        .Field("m_clientAB", &ServerInterface::m_clientAB);
}

namespace {

void RegisterNow() {
    ServerInterface::RegisterType();
    PopupForceUpgrade::RegisterType();
    ABTestsSelection::RegisterType();
    ABTestSelectionCell::RegisterType();
    ABTestOptionItem::RegisterType();
}

// A null pointer or a component of another type makes the dynamic_cast give null, and the Ref is
// then built from null; nothing is thrown here.
Engine::Ref<ServerInterface> AsServerInterface(Engine::Component* object) {
    return Engine::Ref<ServerInterface>(dynamic_cast<ServerInterface*>(object));
}

}  // namespace

void RegisterServerTypes() {
    // Passes the function's address instead of calling it, which leaves the moment of registration
    // to the registry.
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);

    auto& f = ZBCore::ServiceFactories::Get();
    f.buildClientABTestSystem = [](Engine::Component* serverInterface) {
        auto system = std::make_unique<ClientABTestSystem>();
        system->Initialise(AsServerInterface(serverInterface));
        return system;
    };
    f.buildServer = [](Engine::Component* serverInterface) {
        auto server = std::make_unique<Server>();
        server->Initialise(AsServerInterface(serverInterface));
        return server;
    };
    f.buildPlayerHandler = [](ZBCore::Services::IServer& server,
                              ZBCore::Utils::DeviceSettingsManager* deviceSettingsManager,
                              ZBCore::Services::IClientABTestSystem& clientABTestSystem) {
        // Casting pointers rather than references turns a foreign implementation into null, so
        // both services can be tested together and refused with one message before a handler is
        // built.
        auto* realServer = dynamic_cast<Server*>(&server);
        auto* realClientAB = dynamic_cast<ClientABTestSystem*>(&clientABTestSystem);
        if (!realServer || !realClientAB)
            throw std::invalid_argument("the player handler needs this layer's backend client");
        auto handler = std::make_unique<PlayerHandler>();
        handler->Initialise(*realServer, deviceSettingsManager, *realClientAB);
        return handler;
    };
}

}  // namespace ZBServer
