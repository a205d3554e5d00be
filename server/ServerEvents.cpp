/*
 * Keeps a list of extra-data handlers, each with its own token, and calls them in the order they
 * were added.
 */
#include "server/ServerEvents.h"

#include <algorithm>

namespace ZBServer {

std::vector<std::pair<int, ServerEvents::ExtraDataHandler>> ServerEvents::s_extraData;
int ServerEvents::s_nextToken = 1;

int ServerEvents::AddExtraData(ExtraDataHandler handler) {
    const int token = s_nextToken++;
    s_extraData.emplace_back(token, std::move(handler));
    return token;
}

void ServerEvents::RemoveExtraData(int token) {
    // An unknown token removes nothing.
    std::erase_if(s_extraData, [token](const auto& entry) { return entry.first == token; });
}

void ServerEvents::SendExtraData(const JsonTable& extraData) {
    // A handler may subscribe or unsubscribe while the event runs.
    const auto handlers = s_extraData;
    for (const auto& [token, handler] : handlers) {
        // Runs from the copy, so a handler removed during this send is still called once more.
        if (handler) handler(extraData);
    }
}

void ServerEvents::Reset() {
    s_extraData.clear();
    // Numbering restarts, so a token from before the reset must not be used afterwards.
    s_nextToken = 1;
}

}  // namespace ZBServer
