#pragma once

#include "server/KeyMapBuilder.h"
#include "server/ServerObjectBase.h"

namespace ZBServer::Requests {

// Base to derive a concrete record class D from, with Base its record base
// (ServerObjectDocument for top-level records, ServerObjectBase for nested ones). D declares its
// keys once, in a static AddMappings(KeyMapBuilder<D>&) that a document class starts with
// ServerObjectDocument::AddMappings(map). Constructing the first D declares them.
//
//     class Level : public ServerRecord<Level, ServerObjectDocument> {
//     public:
//         static void AddMappings(KeyMapBuilder<Level>& map);
//         std::optional<std::string> clientID;
//     };
template <class D, class Base>
class ServerRecord : public Base {
public:
    ServerRecord() { EnsureMappings<D>(); }
    const ServerObjectMappings::KeyMap& GetKeyMap() const override { return EnsureMappings<D>(); }
};

}  // namespace ZBServer::Requests
