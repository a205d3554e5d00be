/*
 * Starts one settings request per call and relays its outcome to the delegate. Each of the three
 * callbacks is wrapped by m_guard and tests m_delegate when it runs, so with a null delegate the
 * request still goes out and its outcome is dropped. The error table is ignored, which leaves the
 * delegate with the bare fact of a failure.
 */
#include "server/Requests/GameSettingsServer.h"

#include "server/Requests/GameSettingsRequest.h"
#include "server/ResponseObjectHandler.h"

#include <algorithm>
#include <limits>

namespace ZBServer::Requests {

GameSettingsServer::GameSettingsServer(IDelegate* myDelegate)
    : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void GameSettingsServer::GetGameSettings(std::int64_t cacheTimeout) {
    BaseOptions options;
    // Capped before narrowing to 32 bits: 3,000,000,000 ms becomes 2,147,483,647 rather than a
    // wrapped value.
    options.cacheTimeOut = static_cast<std::int32_t>(
        std::min<std::int64_t>(cacheTimeout, std::numeric_limits<std::int32_t>::max()));
    GameSettingsRequest::RequestGameSettings(options, m_guard.Guard([this](const JsonTable&) {
        if (m_delegate) m_delegate->GetGameSettingsFail();
    }),
                                             m_guard.Guard([this](ResponseObjectHandler& handler) {
                                                 if (m_delegate)
                                                     m_delegate->GetGameSettingsSuccess(handler);
                                             }),
                                             m_guard.Guard([this](ResponseObjectHandler& handler) {
                                                 if (m_delegate)
                                                     m_delegate->GetGameSettingsCache(handler);
                                             }));
}

}  // namespace ZBServer::Requests
