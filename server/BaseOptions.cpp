/*
 * Copies the shared paging, sorting and filter options into a request's argument table, leaving
 * out unset texts and negative sizes.
 */
#include "server/BaseOptions.h"

namespace ZBServer {

void BaseOptions::UpdateArgs(JsonTable& args) const {
    args.Set("limit", JsonValue(limit));
    if (sortBy) args.Set("sort_by", JsonValue(*sortBy));
    if (hitsSize >= 0) args.Set("hits_size", JsonValue(hitsSize));
    if (orderSize >= 0) args.Set("order_size", JsonValue(orderSize));
    if (queryText) args.Set("query_text", JsonValue(*queryText));
    if (filterBy) args.Set("filter_by", JsonValue(*filterBy));
}

}  // namespace ZBServer
