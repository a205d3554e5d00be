#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Display names for computer-controlled rivals, handed out one after the
// other from two fixed tables: 255 names in several scripts, and 271 in
// ASCII only for text that must keep to it. Both share one position, so a
// call to either moves the other on too; a full pass repeats the table.
// Main thread only; nothing is saved.
class RandomAINameManager {
public:
    static constexpr std::size_t NAME_COUNT = 255;
    static constexpr std::size_t RESTRICTED_NAME_COUNT = 271;

    // Above 0 seeds the engine's random generator first, so a seed repeats
    // an order; then both tables are shuffled in place.
    static void ShuffleList(int newSeed);
    static std::string GetRandomName();
    static std::string GetRandomNameRestricted();

    static std::int32_t currentIndex() { return m_currentIndex; }
    static const std::vector<std::string>& nameList() { return m_nameList; }
    static const std::vector<std::string>& nameListRestricted() { return m_nameListRestricted; }
    // Back to the start of the tables (tests).
    static void ResetIndex() { m_currentIndex = 0; }
    // The tables in their packaged order again, from the start (tests).
    static void ResetTables();

private:
    static std::string Next(const std::vector<std::string>& table);

    static const std::vector<std::string> NAMES;
    static const std::vector<std::string> RESTRICTED_NAMES;
    static inline std::int32_t m_currentIndex = 0;
    static std::vector<std::string> m_nameList;
    static std::vector<std::string> m_nameListRestricted;
};
