/*
 * Asks for the level list and gives the delegate levels in play order. GetLevels queues the
 * request with guarded callbacks; the data callback has LevelList look up each id of the order
 * record among the answer's Level records.
 */
#include "game/flow/LevelServer.h"

#include "core/Debugger.h"
#include "game/flow/LevelOrder.h"
#include "game/flow/LevelRequest.h"
#include "server/CacheSearchCriteria.h"
#include "server/ResponseObjectHandler.h"

namespace GameRequests {

LevelServer::LevelServer(IDelegate* myDelegate) : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

std::vector<std::shared_ptr<Level>> LevelServer::LevelList(
    ZBServer::ResponseObjectHandler& handler) {
    std::vector<std::shared_ptr<Level>> levels;
    const std::shared_ptr<LevelOrder> order = handler.GetHelperObject<LevelOrder>();
    if (!order || !order->orderedLevelIDs) {
        ZBCore::Debugger::Warning("LevelServer: the answer holds no level order; no levels",
                                  SharedSystems::SERVER);
        return levels;
    }
    levels.reserve(order->orderedLevelIDs->size());
    // Misses are kept as null: ids a, b, c with b absent give {a, null, c}, so an index still
    // matches the play order.
    for (const std::string& id : *order->orderedLevelIDs)
        levels.push_back(handler.GetHit<Level>(id));
    return levels;
}

void LevelServer::GetLevels() {
    ZBServer::BaseOptions options;
    options.cacheTimeOut = CACHE_TIME_OUT;
    options.requestGroupId = m_requestGroupId;
    // Both lambdas capture a bare this, so they go through m_guard. This one is passed twice
    // below, as success and as cache callback.
    const auto answered = m_guard.Guard([this](ZBServer::ResponseObjectHandler& handler) {
        if (m_delegate) m_delegate->GetLevelsSuccess(LevelList(handler));
    });
    LevelRequest::GetLevels(options, ZBServer::CacheSearchCriteria::For<Level>(),
                            {ZBServer::CacheSearchCriteria::For<LevelOrder>()},
                            m_guard.Guard([this](const JsonTable& error) {
                                if (m_delegate) m_delegate->GetLevelsFail(error);
                            }),
                            answered, answered);
}

}  // namespace GameRequests
