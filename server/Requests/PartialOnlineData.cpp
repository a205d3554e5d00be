/*
 * Turns journal entries into the arguments of an upload and queues it as a POST. The options
 * object owns its copy of the entries and builds the tables only when UpdateArgs runs.
 * SendPartialOnlineData then makes the request from those options and adds it with the two
 * callbacks it was given.
 */
#include "server/Requests/PartialOnlineData.h"

#include "core/Debugger.h"

#include <fmt/format.h>

namespace ZBServer::Requests {

PartialOnlineData::PartialOnlineDataOptions::PartialOnlineDataOptions(
    std::vector<Mutation> data, std::optional<std::vector<std::string>> returnedTypes)
    : m_data(std::move(data)), m_returnedTypes(std::move(returnedTypes)) {}

void PartialOnlineData::PartialOnlineDataOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList queue;
    // An upper bound, since skipped entries add nothing.
    queue.Reserve(m_data.size());
    for (const Mutation& entry : m_data) {
        const bool bank = entry.objectType == Mutation::BANK;
        if (!bank && entry.objectType != Mutation::INVENTORY) {
            ZBCore::Debugger::Warning(
                fmt::format("PartialOnlineData: journal entry {} has object type {}; not sent",
                            entry.mutationIndex, static_cast<int>(entry.objectType)),
                SharedSystems::MARKET);
            continue;
        }
        // A bank entry with index 7, amount -50 and key "gems" gives mutation_index 7, object_type
        // "bank" and parameters holding amount -50 and currency_code "gems".
        JsonTable parameters;
        parameters.Set("type", JsonValue(entry.type));
        parameters.Set("amount", JsonValue(entry.amount));
        // The key is set even without a description, with a default JsonValue in place of the
        // text.
        parameters.Set("description",
                       entry.description ? JsonValue(*entry.description) : JsonValue());
        parameters.Set(bank ? "currency_code" : "item_code", JsonValue(entry.objectKey));
        JsonTable item;
        item.Set("mutation_index", JsonValue(entry.mutationIndex));
        item.Set("object_type", JsonValue(bank ? BANK_OBJECT_TYPE : INVENTORY_OBJECT_TYPE));
        item.Set("parameters", JsonValue(std::move(parameters)));
        queue.Add(JsonValue(std::move(item)));
    }
    // Set even when the list is empty, as when there were no entries or each was skipped.
    args.Set("queue", JsonValue(std::move(queue)));
    // Tests for presence, not content: an empty list still writes the key, while an unset one
    // leaves it out.
    if (m_returnedTypes) {
        JsonList types;
        for (const std::string& type : *m_returnedTypes)
            types.Add(JsonValue(type));
        args.Set("returned_object_types", JsonValue(std::move(types)));
    }
}

std::string PartialOnlineData::SendPartialOnlineData(const PartialOnlineDataOptions& requestOptions,
                                                     ErrorCallback errorCallback,
                                                     FinishedCallback successCallback) {
    // The options are used twice, first to make the request and then to queue it; the empty last
    // argument stands in for the cache callback.
    auto request = MakeRequest("POST", ENDPOINT, requestOptions);
    return AddRequest(std::move(request), requestOptions, std::move(errorCallback),
                      std::move(successCallback), {});
}

}  // namespace ZBServer::Requests
