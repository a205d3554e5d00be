/*
 * Builds the request group's name from class name and shared counter.
 */
#include "server/BaseServer.h"

namespace ZBServer {

BaseServer::BaseServer(std::string_view className)
    : m_requestGroupId(std::string(className) + std::to_string(s_instanceId)) {
    ++s_instanceId;
}

}  // namespace ZBServer
