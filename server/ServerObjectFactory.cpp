/*
 * Creates record objects from their backend type name and finds the name for a C++ type.
 * s_registrations holds the entries in order of registration, and s_byName maps each name to an
 * index into it, so the two must change together. Classes have to be registered before they can be
 * created; an unknown name gives null.
 */
#include "server/ServerObjectFactory.h"

namespace ZBServer {

std::vector<ServerObjectFactory::Registration> ServerObjectFactory::s_registrations;
std::map<std::string, std::size_t, std::less<>> ServerObjectFactory::s_byName;

bool ServerObjectFactory::Register(std::string_view objectType, std::type_index type,
                                   CreateFunc create, CreateSharedFunc createShared) {
    // The first registration of a name wins; a repeat changes nothing.
    if (s_byName.find(objectType) != s_byName.end()) return false;
    // Must run before the push_back, while the size is still the new entry's index: the third type
    // gets 2.
    s_byName.emplace(std::string(objectType), s_registrations.size());
    s_registrations.push_back(
        Registration{std::string(objectType), type, std::move(create), createShared});
    return true;
}

std::unique_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(
    std::string_view objectType) {
    auto found = s_byName.find(objectType);
    if (found == s_byName.end()) return nullptr;
    return s_registrations[found->second].create();
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateSharedInstance(
    std::string_view objectType) {
    auto found = s_byName.find(objectType);
    if (found == s_byName.end()) return nullptr;
    return s_registrations[found->second].createShared();
}

std::optional<std::string> ServerObjectFactory::GetObjectType(std::type_index type) {
    // A class registered under two names reports the earlier one.
    for (const Registration& registration : s_registrations) {
        if (registration.type == type) return registration.objectType;
    }
    return std::nullopt;
}

bool ServerObjectFactory::IsRegistered(std::string_view objectType) {
    return s_byName.find(objectType) != s_byName.end();
}

std::vector<std::string> ServerObjectFactory::GetRegisteredTypes() {
    std::vector<std::string> names;
    names.reserve(s_registrations.size());
    for (const Registration& registration : s_registrations) {
        names.push_back(registration.objectType);
    }
    return names;
}

void ServerObjectFactory::Reset() {
    s_registrations.clear();
    s_byName.clear();
}

}  // namespace ZBServer
