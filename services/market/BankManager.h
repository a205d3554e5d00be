#pragma once

#include "server/Requests/BankServer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZBServer {
class Player;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBServer::Requests {
class Bank;
}

namespace ZBMarket {

// The player's soft-currency balances as the backend last reported them: fetched at start-up
// and for every new player, the last answer kept. The store adds the journal's waiting changes.
class BankManager final : public ZBServer::Requests::BankServer::IDelegate {
public:
    BankManager() = default;
    ~BankManager() override;
    BankManager(const BankManager&) = delete;
    BankManager& operator=(const BankManager&) = delete;

    // Asks for the bank (cache time 0) and the currencies; listens for new players.
    void Initialise();
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);

    // The kept bank's balance of the code; 0 without a bank or for an unknown code.
    std::int32_t GetCurrencyBalance(const std::string& currencyCode) const;
    bool HasBank() const { return m_responseObjectHandler != nullptr; }

    void GetBankSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void GetBankCacheSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void GetBankFail() override {}
    void GetCurrenciesSuccess(
        const std::vector<std::shared_ptr<ZBServer::Requests::Currency>>& currencies) override;
    void GetCurrenciesFail() override {}

private:
    // The first hit when it is a bank, else the answer's bank helper object.
    std::shared_ptr<ZBServer::Requests::Bank> GetBank() const;

    std::unique_ptr<ZBServer::Requests::BankServer> m_bankServer;
    std::shared_ptr<ZBServer::ResponseObjectHandler> m_responseObjectHandler;
    bool m_subscribed = false;
};

}  // namespace ZBMarket
