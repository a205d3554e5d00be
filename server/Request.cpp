/*
 * Converts a backend call's arguments, time and address to a JSON table or text and back, and
 * makes random request ids. argsString is not part of the table, so it is not restored from one.
 */
#include "server/Request.h"

#include "core/Utils/TimeUtils.h"
#include "server/JSON.h"

#include <openssl/rand.h>

#include <array>
#include <random>

namespace ZBServer {

RequestData::RequestData() : time(ZBCore::Utils::TimeUtils::GetEpochTimeMills()) {}

JsonTable RequestData::GenerateHashTable() const {
    JsonTable table;
    table.Set(ARGS, JsonValue(args));
    table.Set(TIME, JsonValue(time));
    table.Set(URI, JsonValue(uri));
    if (!requestId.empty()) table.Set(REQUEST_ID, JsonValue(requestId));
    return table;
}

std::string RequestData::NewRequestId() {
    std::array<unsigned char, 16> bits{};
    // RAND_bytes returns 1 on success; otherwise the bytes come from random_device.
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) {
        std::random_device device;
        for (unsigned char& b : bits)
            b = static_cast<unsigned char>(device());
    }
    // Keeps the low four bits and forces the high ones: 0xab becomes 0x4b.
    bits[6] = static_cast<unsigned char>((bits[6] & 0x0f) | 0x40);  // version 4
    bits[8] = static_cast<unsigned char>((bits[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string id;
    id.reserve(36);
    static constexpr char HEX[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(HEX[bits[i] >> 4]);
        id.push_back(HEX[bits[i] & 0x0f]);
    }
    return id;
}

std::optional<std::string> RequestData::GetJson() const {
    return JSON::JsonEncode(JsonValue(GenerateHashTable()));
}

void RequestData::FromHashtable(const JsonTable& table) {
    if (const JsonTable* found = table.GetTable(ARGS)) args = *found;
    // A time stored as text is ignored, leaving the present value.
    if (const JsonValue* found = table.Find(TIME); found && found->IsInteger()) {
        time = found->GetLong(time);
    }
    if (const JsonValue* found = table.Find(URI); found && found->IsString()) {
        uri = std::string(found->AsString());
    }
    if (const JsonValue* found = table.Find(REQUEST_ID); found && found->IsString()) {
        requestId = std::string(found->AsString());
    }
}

}  // namespace ZBServer
