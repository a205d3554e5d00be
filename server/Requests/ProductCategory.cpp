/*
 * Binds the keys of a product category to its members, after the keys of the base document.
 */
#include "server/Requests/ProductCategory.h"

namespace ZBServer::Requests {

void ProductCategory::AddMappings(KeyMapBuilder<ProductCategory>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &ProductCategory::name);
    map.AddMapping("code", &ProductCategory::code);
}

}  // namespace ZBServer::Requests
