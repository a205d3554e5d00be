#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

// Fetches the remote settings for its delegate (the settings manager), which picks the
// document out of the answer.
class GameSettingsServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.GameSettingsServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // A backend answer, or a cached one younger than the request's cache time-out.
        virtual void GetGameSettingsSuccess(ResponseObjectHandler& handler) = 0;
        // An older cached answer; the request is sent all the same.
        virtual void GetGameSettingsCache(ResponseObjectHandler& handler) = 0;
        virtual void GetGameSettingsFail() = 0;
    };

    explicit GameSettingsServer(IDelegate* myDelegate);

    // `cacheTimeout` ms: a cached answer younger than that answers without asking the backend.
    void GetGameSettings(std::int64_t cacheTimeout);

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
