/*
 * Turns two economy fetches into delegate calls. Each request carries callbacks for failure,
 * answer and cached copy, wrapped by m_guard, and they test m_delegate when they run, so a null
 * delegate means silence. The bank's handler is passed on whole, while the currencies are unpacked
 * into a vector first.
 */
#include "server/Requests/BankServer.h"

#include "server/CacheSearchCriteria.h"
#include "server/Requests/Bank.h"
#include "server/Requests/Currency.h"
#include "server/Requests/Economy.h"
#include "server/ResponseObjectHandler.h"

namespace ZBServer::Requests {

BankServer::BankServer(IDelegate* myDelegate) : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void BankServer::GetBank(std::int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = m_requestGroupId;
    Economy::GetBank(options, CacheSearchCriteria::For<Bank>(), {CacheSearchCriteria::For<Bank>()},
                     m_guard.Guard([this](const JsonTable&) {
                         if (m_delegate) m_delegate->GetBankFail();
                     }),
                     m_guard.Guard([this](ResponseObjectHandler& handler) {
                         if (m_delegate) m_delegate->GetBankSuccess(handler);
                     }),
                     m_guard.Guard([this](ResponseObjectHandler& handler) {
                         if (m_delegate) m_delegate->GetBankCacheSuccess(handler);
                     }));
}

void BankServer::GetCurrencies() {
    // Neither the cache time nor m_requestGroupId is set here, unlike in GetBank, so the defaults
    // of BaseOptions apply.
    BaseOptions options;
    const auto answered = m_guard.Guard([this](ResponseObjectHandler& handler) {
        if (!m_delegate) return;
        std::vector<std::shared_ptr<Currency>> currencies;
        currencies.reserve(static_cast<std::size_t>(handler.GetNumHits()));
        // A null hit is pushed too, which keeps each index equal to the answer's position: hits A,
        // null, C give three entries with C at 2.
        for (int i = 0; i < handler.GetNumHits(); ++i)
            currencies.push_back(handler.GetHitFromIndex<Currency>(i));
        m_delegate->GetCurrenciesSuccess(currencies);
    });
    Economy::GetCurrencies(options, CacheSearchCriteria::For<Currency>(),
                           m_guard.Guard([this](const JsonTable&) {
                               if (m_delegate) m_delegate->GetCurrenciesFail();
                           }),
                           answered, answered);
}

}  // namespace ZBServer::Requests
