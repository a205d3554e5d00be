/*
 * Maps the key ordered_level_ids to orderedLevelIDs, after the base document's mappings.
 */
#include "game/LevelOrder.h"

void LevelOrder::AddMappings(ZBServer::KeyMapBuilder<LevelOrder>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("ordered_level_ids", &LevelOrder::orderedLevelIDs);
}
