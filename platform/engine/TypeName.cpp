/*
 * Turns a C++ type's runtime name into a dotted class name by demangling it and replacing "::"
 * with '.', keeping the results in a mutex-guarded map.
 */
#include "platform/engine/TypeName.h"

#include "platform/engine/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Engine {

namespace {

std::string Demangle(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // When demangling fails the mangled text is used. The buffer is malloc'ed, so it is copied
    // here and then released with free, which accepts null.
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

std::string Dotted(std::string name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace

std::string TypeFullName(std::type_index type) {
    // Demangling allocates; names are asked for again and again (one per pop-up shown).
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    const std::lock_guard lock(mutex);
    auto [it, added] = names.try_emplace(type);
    // A type new to the map gets an empty entry first, so this work is done once per type.
    if (added) it->second = Dotted(Demangle(type.name()));
    return it->second;
}

std::string TypeFullName(const Object& object) {
    return TypeFullName(typeid(object));
}

}  // namespace Engine
