#pragma once

#include "core/Events/HubEvent.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

namespace ZBServer {

// A record read from an answer's JSON text by the HTTP requester. The record handed to
// HTTPRequester::PostRequest is a prototype: it is only asked to make new records of its own
// type from a text (CreateFromJSON), never filled itself.
//
// A record type derives from ServerDataOf<itself> and reads its fields in ReadFields; a field
// the text lacks keeps its default, as with the engine's JSON utility. The base type has no
// fields: any JSON object makes one.
class ServerData {
public:
    ServerData() = default;
    virtual ~ServerData();
    ServerData(const ServerData&) = default;
    ServerData& operator=(const ServerData&) = default;

    // A new record of this prototype's type filled from `json`; null when the text is not one
    // JSON object, or a field holds the wrong kind of value. Never throws.
    virtual std::shared_ptr<ServerData> CreateFromJSON(std::string_view json) const;

protected:
    // A fresh record of the prototype's own type, fields at their defaults.
    virtual std::shared_ptr<ServerData> NewRecord() const;
    // Reads this record's fields from the parsed object; false (or a JSON type error) when a
    // field cannot be read.
    virtual bool ReadFields(const nlohmann::json& object);
};

// Gives a record type its NewRecord; T must be default-constructible.
template <class T>
class ServerDataOf : public ServerData {
protected:
    std::shared_ptr<ServerData> NewRecord() const override { return std::make_shared<T>(); }
};

// Handlers of records: the requester's answer event.
using ServerDataDelegate = ZBCore::Events::HubEvent<const std::shared_ptr<ServerData>&>;

}  // namespace ZBServer
