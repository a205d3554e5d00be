#pragma once

#include "server/ServerInterface.h"

// The game's plug into the backend client: the base's templates and client
// A/B list, plus the game's level records ("dunmar_level", "level_order"),
// registered before the client's own types. The opening scene uses
// ProjectServerInterface; GameServerInterface is the same.
class ProjectServerInterface : public ZBServer::ServerInterface {
public:
    static constexpr const char* TYPE_NAME = "ProjectServerInterface";
    static void RegisterType();

    void RegisterServerObjects() override;

protected:
    template <class T>
    static void RegisterFields(const char* name);
};

class GameServerInterface final : public ProjectServerInterface {
public:
    static constexpr const char* TYPE_NAME = "GameServerInterface";
    static void RegisterType();
};
