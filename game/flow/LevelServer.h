#pragma once

#include "core/json/JsonValue.h"
#include "game/flow/Level.h"
#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <memory>
#include <vector>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace GameRequests {

// Fetches the game's level list for its delegate (the level manager).
class LevelServer : public ZBServer::BaseServer {
public:
    static constexpr const char* CLASS_NAME = "GameRequests.LevelServer";
    static constexpr std::int32_t CACHE_TIME_OUT = 5000;  // ms

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // One entry per id of the level order, in play order: the level, or null when the
        // answer does not hold it.
        virtual void GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& levels) = 0;
        virtual void GetLevelsFail(const JsonTable& error) = 0;
    };

    explicit LevelServer(IDelegate* myDelegate);

    // The answer and a cached copy both reach GetLevelsSuccess.
    void GetLevels();

    // The levels of an answer in the order its level order gives; empty when it holds no
    // level order (or the order no id list).
    static std::vector<std::shared_ptr<Level>> LevelList(ZBServer::ResponseObjectHandler& handler);

protected:
    IDelegate* m_delegate;

private:
    ZBServer::Requests::CallbackGuard m_guard;
};

}  // namespace GameRequests
