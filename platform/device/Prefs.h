#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

enum class PrefType { Int, Float, String };

// "int", "float" or "string", as the `police prefs` dump prints them.
const char* ToString(PrefType type);

// The device's key-value preferences store: one typed value (32-bit int,
// 32-bit float or text) per key, process-wide.
//
// Reads and writes work on memory; nothing reaches the disk until Save, which
// writes every change since the last Save (sets, deletes, DeleteAll) in one
// transaction. The store is an SQLite file in the persistent data folder,
// opened on first use. A process killed at any moment leaves the state of the
// last completed Save (or, mid-Save, the one before).
//
// A new store file is made whole (table included) beside its place and then
// linked into it, so no process ever sees one half-made; the temporary files
// of killed processes are removed at the next open.
//
// Failures never throw: a damaged store file is moved aside and the store
// starts empty; any other storage error is logged, the values stay in memory
// and a later Save tries again. Safe to call from any thread.
class Prefs {
public:
    using Value = std::variant<std::int32_t, float, std::string>;  // index = PrefType
    struct Entry {
        std::string key;
        PrefType type;
        Value value;
    };

    static constexpr const char* FILE_NAME = "prefs.sqlite3";

    // A Get of a missing key, or of a key holding another type, gives the default.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    // A Set replaces whatever the key held, whatever its type.
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the pending changes; false (and a log line) when they could not be
    // written, in which case they stay pending and the file keeps its last state.
    static bool Save();

    // Every value, in key order.
    static std::vector<Entry> Entries();

    // What a store file holds, read without touching it: for viewers. Apart
    // from the process's own store, and never creating, changing or moving
    // aside anything (a damaged file is only reported).
    struct Snapshot {
        // Missing: no file, or one without the preferences table (not made yet).
        enum class Status { Read, Missing, Unreadable };
        Status status = Status::Missing;
        std::vector<Entry> entries;  // in key order
        std::string problem;         // why it was unreadable, or why a file counts as missing
    };
    static Snapshot ReadFile(const std::filesystem::path& file);

    // The store file (in the persistent data folder chosen at first use).
    static std::filesystem::path FilePath();

    // Closes the file; values and unsaved changes stay in memory, and the next
    // use opens the file again (at the persistent data folder of that time).
    static void Close();
    // Closes the file and forgets everything in memory, unsaved changes too:
    // the next use reads what was last saved.
    static void Reset();
};

}  // namespace Platform
