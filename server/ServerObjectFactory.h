#pragma once

#include "server/ServerObjectDocument.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ZBServer {

// Process-wide registry from the backend's "object_type" names to record classes, in
// registration order. The first registration of a name wins, so a game class registered before
// the built-in ones takes a built-in name's place.
class ServerObjectFactory {
public:
    using CreateFunc = std::function<std::unique_ptr<Requests::ServerObjectDocument>()>;
    using CreateSharedFunc = std::shared_ptr<Requests::ServerObjectDocument> (*)();

    template <class T>
    static void RegisterType(std::string_view objectType) {
        static_assert(std::is_base_of_v<Requests::ServerObjectDocument, T>,
                      "only documents are registered by type name");
        const bool added = Register(
            objectType, std::type_index(typeid(T)),
            [] { return std::unique_ptr<Requests::ServerObjectDocument>(std::make_unique<T>()); },
            [] { return std::shared_ptr<Requests::ServerObjectDocument>(std::make_shared<T>()); });
        if (!added) return;
        // One throw-away record declares T's keys, and those of its nested classes, before any
        // answer arrives.
        T probe;
        (void)probe;
    }

    // A new record of the registered class with its defaults, or null for an unknown name.
    static std::unique_ptr<Requests::ServerObjectDocument> CreateInstance(
        std::string_view objectType);
    // The same, shared from the start: one allocation for the record and its count.
    static std::shared_ptr<Requests::ServerObjectDocument> CreateSharedInstance(
        std::string_view objectType);
    // The first name registered for exactly that class (a subclass does not match).
    static std::optional<std::string> GetObjectType(std::type_index type);
    template <class T>
    static std::optional<std::string> GetObjectType() {
        return GetObjectType(std::type_index(typeid(T)));
    }
    static bool IsRegistered(std::string_view objectType);
    // Names in registration order.
    static std::vector<std::string> GetRegisteredTypes();

    // Forgets every registration (tests).
    static void Reset();

private:
    struct Registration {
        std::string objectType;
        std::type_index type;
        CreateFunc create;
        CreateSharedFunc createShared;
    };

    // False, changing nothing, when the name is taken.
    static bool Register(std::string_view objectType, std::type_index type, CreateFunc create,
                         CreateSharedFunc createShared);

    static std::vector<Registration> s_registrations;
    static std::map<std::string, std::size_t, std::less<>> s_byName;
};

}  // namespace ZBServer
