/*
 * Keeps the last bank answer and reads balances out of it. Initialise makes the request service
 * with this object as its delegate, and the answers come back through the success methods. A fresh
 * and a cached answer both replace the kept one, but only the fresh one sends the fetched event.
 */
#include "services/market/BankManager.h"

#include "server/Requests/Bank.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "services/market/MarketEvents.h"

namespace ZBMarket {

BankManager::~BankManager() {
    // The event is static and outlives this object, so it must not keep a handler pointing here.
    if (m_subscribed)
        ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &BankManager::HandleNewPlayer);
}

void BankManager::Initialise() {
    m_bankServer = std::make_unique<ZBServer::Requests::BankServer>(this);
    m_bankServer->GetBank(0);
    m_bankServer->GetCurrencies();
    // Guards against a second subscription when Initialise runs again; the request service is
    // replaced each time.
    if (!m_subscribed) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &BankManager::HandleNewPlayer);
        m_subscribed = true;
    }
}

void BankManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    if (!m_bankServer) return;
    m_bankServer->GetBank(0);
    m_bankServer->GetCurrencies();
}

std::shared_ptr<ZBServer::Requests::Bank> BankManager::GetBank() const {
    if (!m_responseObjectHandler) return nullptr;
    if (auto bank = m_responseObjectHandler->GetHitFromIndex<ZBServer::Requests::Bank>(0))
        return bank;
    return m_responseObjectHandler->GetHelperObject<ZBServer::Requests::Bank>();
}

std::int32_t BankManager::GetCurrencyBalance(const std::string& currencyCode) const {
    const auto bank = GetBank();
    if (!bank) return 0;
    auto found = bank->balances.find(currencyCode);
    return found == bank->balances.end() ? 0 : found->second;
}

void BankManager::GetBankSuccess(ZBServer::ResponseObjectHandler& handler) {
    // The handler arrives by reference, so a copy is kept for look-ups after this callback
    // returns.
    m_responseObjectHandler = std::make_shared<ZBServer::ResponseObjectHandler>(handler);
    MarketEvents::SendBankFetchedEvent();
}

void BankManager::GetBankCacheSuccess(ZBServer::ResponseObjectHandler& handler) {
    m_responseObjectHandler = std::make_shared<ZBServer::ResponseObjectHandler>(handler);
}

void BankManager::GetCurrenciesSuccess(
    const std::vector<std::shared_ptr<ZBServer::Requests::Currency>>& currencies) {
    // The currencies are not stored; each non-null entry sends one update event, so three entries
    // with one null send two.
    for (const auto& currency : currencies) {
        if (currency) MarketEvents::SendEventCurrencyUpdate();
    }
}

}  // namespace ZBMarket
