#pragma once

#include "core/json/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer {

// One group of a client-side A/B test.
struct ClientABTestGroup {
    std::string clientID;  // the group's id as the game knows it
    float weight = 0.0f;   // relative chance
};

// A client-side A/B test: new players are placed into one of its groups.
struct ClientABTest {
    bool assignPlayers = true;
    std::string brandolID;  // the test's id in the maker's A/B service
    std::vector<ClientABTestGroup> groups;
};

// The packaged list of client-side A/B tests, a JSON object:
//     {"clientABTests": [{"assignPlayers": true, "brandolID": "t1",
//                         "groups": [{"clientID": "control", "weight": 1}, ...]}, ...]}
// "assignPlayers" is true when absent.
struct ClientABTestScriptable {
    std::vector<ClientABTest> clientABTests;

    // The list at a packaged path; none (logged) when it is missing or not such an object.
    static std::optional<ClientABTestScriptable> Load(std::string_view path);
    // Entries that are not tests (or groups) are skipped and logged.
    static ClientABTestScriptable FromTable(const JsonTable& table);
};

}  // namespace ZBServer
