#pragma once

#include "server/MapObject.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace ZBServer {

// Process-wide registry of the key maps of record classes: per class, its server keys in
// declaration order, each bound to a field. A class's map is made once, when the class is first
// constructed, and keys are never removed (Reset exists for tests only).
class ServerObjectMappings {
public:
    class KeyMap {
    public:
        struct Entry {
            std::string key;
            MapObject mapObject;
        };

        const std::vector<Entry>& Entries() const { return m_entries; }
        std::size_t Size() const { return m_entries.size(); }
        const MapObject* Find(std::string_view key) const;
        std::vector<std::string> Keys() const;
        // First declaration of a key wins; false when the key was already declared.
        bool Add(std::string_view key, MapObject mapObject);

    private:
        std::vector<Entry> m_entries;
        std::map<std::string, std::size_t, std::less<>> m_index;
    };

    // Adds an empty key map for the class; false (nothing changed) when it already has one.
    static bool CreateNewType(std::type_index serverObjectType);
    // Binds a key of the class; ignored when the class has no key map or already has the key.
    static void AddMapping(std::type_index serverObjectType, std::string_view serverKey,
                           std::unique_ptr<FieldBinding> field, bool uploadable);
    // Lookups of one key; null / false when the class or key is unknown.
    static const FieldBinding* GetValue(std::type_index serverObjectType,
                                        std::string_view serverKey);
    static bool GetUploadable(std::type_index serverObjectType, std::string_view serverKey);
    // The class's keys in declaration order; nothing for a class without a key map.
    static std::optional<std::vector<std::string>> GetKeys(std::type_index serverObjectType);
    static const KeyMap* Find(std::type_index serverObjectType);

    // Forgets every key map. Tests only: records built before keep working, their classes'
    // maps are made again on next use.
    static void Reset();
    // Changes at every Reset: a key map found before is gone once it has changed.
    static unsigned Generation() { return s_generation.load(std::memory_order_relaxed); }

private:
    static std::map<std::type_index, std::unique_ptr<KeyMap>>& Map();
    static inline std::atomic<unsigned> s_generation{1};
};

}  // namespace ZBServer
