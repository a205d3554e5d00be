/*
 * Registers the two interface components with the engine and the game's record types with the
 * server object factory.
 */
#include "game/flow/ProjectServerInterface.h"

#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ServerObjectFactory.h"

// Taking the member pointers through T lets both classes share one field list, so a field added
// here reaches both.
template <class T>
void ProjectServerInterface::RegisterFields(const char* name) {
    Engine::ComponentRegistry::Register<T>(name)
        .Field("m_prefabForceUpgradePopUp", &T::m_prefabForceUpgradePopUp)
        .Field("m_prefabForceABSystem", &T::m_prefabForceABSystem)
        .Field("m_clientAB", &T::m_clientAB);
}

void ProjectServerInterface::RegisterType() {
    RegisterFields<ProjectServerInterface>(TYPE_NAME);
}
void GameServerInterface::RegisterType() {
    RegisterFields<GameServerInterface>(TYPE_NAME);
}

void ProjectServerInterface::RegisterServerObjects() {
    // The factory key is the record's own OBJECT_TYPE, so the name is written in one place.
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
        GameRequests::Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
        GameRequests::LevelOrder::OBJECT_TYPE);
}
