#pragma once

#include "server/FieldCodec.h"
#include "server/ServerObjectMappings.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace ZBServer {

// What a record class's AddMappings is given: declares the keys of class D.
template <class D>
class KeyMapBuilder {
public:
    // Binds `serverKey` to a field of D (declared in D or one of its bases). The first
    // declaration of a key wins.
    template <class C, class F>
    void AddMapping(std::string_view serverKey, F C::*field, bool uploadable = false) {
        static_assert(std::is_base_of_v<C, D>, "the field must belong to the record class");
        ServerObjectMappings::AddMapping(typeid(D), serverKey,
                                         std::make_unique<MemberBinding<C, F>>(field), uploadable);
    }
};

// The key map of record class D, declared through D::AddMappings the first time it is needed.
// Records ask for it for every key they read or write, so each thread keeps the one it found
// until the registry is reset.
template <class D>
const ServerObjectMappings::KeyMap& EnsureMappings() {
    thread_local const ServerObjectMappings::KeyMap* cached = nullptr;
    thread_local unsigned cachedGeneration = 0;
    const unsigned generation = ServerObjectMappings::Generation();
    if (cached && cachedGeneration == generation) return *cached;
    const ServerObjectMappings::KeyMap* map = ServerObjectMappings::Find(typeid(D));
    if (!map) {
        // The empty map goes in first, so a class that nests itself finds it while declaring.
        ServerObjectMappings::CreateNewType(typeid(D));
        KeyMapBuilder<D> builder;
        D::AddMappings(builder);
        map = ServerObjectMappings::Find(typeid(D));
    }
    cached = map;
    cachedGeneration = generation;
    return *map;
}

}  // namespace ZBServer
