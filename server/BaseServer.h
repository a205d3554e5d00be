#pragma once

#include <string>
#include <string_view>

namespace ZBServer {

// Base of every request service (player, bank, inventory, products, consent, settings,
// promotion, levels, ad impressions): each instance gets a request group of its own, its class
// name followed by a process-wide counter.
class BaseServer {
public:
    virtual ~BaseServer() = default;

    const std::string& GetRequestGroup() const { return m_requestGroupId; }
    // Does nothing.
    void CancelRequests() {}

    // The counter back to 0 (tests).
    static void ResetInstanceCounter() { s_instanceId = 0; }

protected:
    // `className` is the service's full class name ("ZBServer.GameSettingsServer").
    explicit BaseServer(std::string_view className);

    std::string m_requestGroupId;

private:
    static inline int s_instanceId = 0;
};

}  // namespace ZBServer
