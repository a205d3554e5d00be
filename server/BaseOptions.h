#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZBServer {

// The options every request family starts from (each family's options class derives from it):
// paging, sorting, filtering, the cache time-out and the caller's request group.
class BaseOptions {
public:
    virtual ~BaseOptions() = default;

    // Writes the common arguments: always "limit"; "sort_by", "query_text" and "filter_by" when
    // set; "hits_size" and "order_size" when 0 or more. Families add their own after it.
    virtual void UpdateArgs(JsonTable& args) const;

    std::int32_t limit = 1000;
    std::int32_t hitsSize = -1;
    std::int32_t orderSize = -1;
    std::optional<std::string> sortBy = std::string("new");
    std::optional<std::string> filterBy;
    std::optional<std::string> queryText;
    std::int32_t cacheTimeOut = 0;  // ms
    std::string requestGroupId;
    bool ditchRequestIfCanceled = false;  // not read
};

}  // namespace ZBServer
