/*
 * Ties the record's one own field to the JSON key "balances".
 */
#include "server/Requests/Bank.h"

namespace ZBServer::Requests {

void Bank::AddMappings(KeyMapBuilder<Bank>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("balances", &Bank::balances);
}

}  // namespace ZBServer::Requests
