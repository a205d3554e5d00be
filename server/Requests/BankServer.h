#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

class Currency;

// The store's bank fetches: the player's bank and the currencies, reported to the delegate.
// Failures are reported without details.
class BankServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.BankServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetBankSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetBankCacheSuccess(ResponseObjectHandler& handler) = 0;
        virtual void GetBankFail() = 0;
        // One entry per position of the answer's order: the currency there, or null.
        virtual void GetCurrenciesSuccess(
            const std::vector<std::shared_ptr<Currency>>& currencies) = 0;
        virtual void GetCurrenciesFail() = 0;
    };

    explicit BankServer(IDelegate* myDelegate);

    // The bank, answered from the cache when it is younger than `cacheTime` ms.
    void GetBank(std::int32_t cacheTime);
    // The currencies; the answer and a cached copy both reach GetCurrenciesSuccess.
    void GetCurrencies();

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
