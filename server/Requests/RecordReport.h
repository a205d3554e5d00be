#pragma once

// Debug reports of promotion records: their fields by field name (not server key), written by
// the engine's JSON utility and read back by the backend codec.

#include "core/json/JsonTable.h"
#include "server/ServerObjectDocument.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer::Requests::RecordReport {

nlohmann::json Text(const std::optional<std::string>& text);
// What every document carries.
nlohmann::json DocumentFields(const ServerObjectDocument& document);
// The fields as a table; none when they cannot be written.
std::optional<JsonTable> ToTable(const nlohmann::json& fields);

template <class R, class F>
nlohmann::json List(const std::optional<std::vector<std::unique_ptr<R>>>& records, F&& write) {
    if (!records) return nlohmann::json();
    nlohmann::json list = nlohmann::json::array();
    for (const auto& record : *records)
        list.push_back(record ? write(*record) : nlohmann::json());
    return list;
}

}  // namespace ZBServer::Requests::RecordReport
