/*
 * Binds the backend's keys to a level's optional fields, after the base document's own mappings.
 */
#include "game/flow/Level.h"

namespace GameRequests {

void Level::AddMappings(ZBServer::KeyMapBuilder<Level>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("category_id", &Level::category);
    map.AddMapping("level_type", &Level::levelType);
    map.AddMapping("client_id", &Level::clientID);
}

}  // namespace GameRequests
