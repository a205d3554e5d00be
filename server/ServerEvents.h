#pragma once

#include "core/json/JsonValue.h"

#include <functional>
#include <utility>
#include <vector>

namespace ZBServer {

// Events of the backend client, raised synchronously on the main thread.
class ServerEvents {
public:
    using ExtraDataHandler = std::function<void(const JsonTable& extraData)>;

    // The "extra_data" table of a backend reply. Returns a token for RemoveExtraData.
    static int AddExtraData(ExtraDataHandler handler);
    static void RemoveExtraData(int token);
    static void SendExtraData(const JsonTable& extraData);

    // Drops every subscriber (tests).
    static void Reset();

private:
    static std::vector<std::pair<int, ExtraDataHandler>> s_extraData;
    static int s_nextToken;
};

}  // namespace ZBServer
