/*
 * Declares the record that BankServer names as both hit and helper in its cache search.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// The player's soft-currency balances, by currency code.
class Bank : public ServerRecord<Bank, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "bank";

    static void AddMappings(KeyMapBuilder<Bank>& map);

    // Look codes up with find: operator[] inserts a zero for a missing one.
    std::map<std::string, std::int32_t> balances;
};

}  // namespace ZBServer::Requests
