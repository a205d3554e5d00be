/*
 * Declares the category record that a Product points to through its `category` member.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// A category of products.
class ProductCategory : public ServerRecord<ProductCategory, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "product_category";

    static void AddMappings(KeyMapBuilder<ProductCategory>& map);

    // Both texts are optional, so check that they are set before reading them.
    std::optional<std::string> name;
    std::optional<std::string> code;
};

}  // namespace ZBServer::Requests
