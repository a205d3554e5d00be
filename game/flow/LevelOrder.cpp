/*
 * Maps the "ordered_level_ids" key onto the optional id list, after the base document's keys.
 */
#include "game/flow/LevelOrder.h"

namespace GameRequests {

void LevelOrder::AddMappings(ZBServer::KeyMapBuilder<LevelOrder>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("ordered_level_ids", &LevelOrder::orderedLevelIDs);
}

}  // namespace GameRequests
