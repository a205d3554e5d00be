/*
 * Lets top-level records compare their age with a cached copy, start as temporary objects and read
 * their document keys early.
 */
#include "server/ServerObjectDocument.h"

#include "server/ServerObjectFactory.h"

#include <typeindex>

namespace ZBServer::Requests {

bool ServerObjectDocument::IsNewer(const ServerObjectBase* cacheData) const {
    const auto* cached = dynamic_cast<const ServerObjectDocument*>(cacheData);
    if (!cached) return true;
    if (cached->DisableOverwriteCache()) return false;
    // Equal times count as not newer, so the cached record stays.
    return updatedOn > cached->updatedOn;
}

void ServerObjectDocument::Initialise(const std::string& id) {
    isTempObject = true;
    objectID = id;
    // typeid gives the concrete class; if that is not registered, objectType stays empty.
    objectType = ServerObjectFactory::GetObjectType(std::type_index(typeid(*this)));
}

void ServerObjectDocument::ParseResponePartial(const JsonTable& responseData,
                                               bool initEmptyArrays) {
    ParseResponseForKeys(responseData, DOCUMENT_KEYS, initEmptyArrays);
}

}  // namespace ZBServer::Requests
