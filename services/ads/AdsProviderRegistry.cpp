/*
 * Keeps provider entries in one map shared by the whole process; registration, lookup and reset
 * all reach it through Entries.
 */
#include "services/ads/AdsProviderRegistry.h"

namespace ZBAds {

// The map is built on first use, so a registration made during another source file's static
// initialisation still finds it constructed.
std::map<std::string, AdsProviderRegistry::Entry>& AdsProviderRegistry::Entries() {
    static std::map<std::string, Entry> s_entries;
    return s_entries;
}

void AdsProviderRegistry::Register(const std::string& name, Entry entry) {
    Entries()[name] = std::move(entry);
}

const AdsProviderRegistry::Entry* AdsProviderRegistry::Find(const std::string& name) {
    const auto& entries = Entries();
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

void AdsProviderRegistry::Reset() {
    Entries().clear();
}

}  // namespace ZBAds
