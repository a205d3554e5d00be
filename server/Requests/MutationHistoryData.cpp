/*
 * Binds the one key that a journal upload's answer adds to those of the base document.
 */
#include "server/Requests/MutationHistoryData.h"

namespace ZBServer::Requests {

void MutationHistoryData::AddMappings(KeyMapBuilder<MutationHistoryData>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("current_mutation_index", &MutationHistoryData::currentMutationIndex);
}

}  // namespace ZBServer::Requests
