#pragma once

#include "core/json/JsonValue.h"
#include "server/CacheSearchCriteria.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer {

// The arguments of a backend call, with the time it was made and the address it goes to.
class RequestData {
public:
    static constexpr std::string_view ARGS = "args";
    static constexpr std::string_view TIME = "time";
    static constexpr std::string_view URI = "uri";
    static constexpr std::string_view REQUEST_ID = "request_id";

    // `time` is now (device epoch ms).
    RequestData();

    // {"args", "time", "uri"}, then "request_id" when there is one.
    JsonTable GenerateHashTable() const;
    // That table in the backend codec's text; nothing when it cannot be encoded.
    std::optional<std::string> GetJson() const;
    // Reads the three entries back; an entry that is missing or of another kind stays as it was.
    void FromHashtable(const JsonTable& table);

    JsonTable args;
    std::int64_t time = 0;
    std::string uri;  // set when the payload is built
    // When not empty, replaces the JSON of `args` as the request key's input and as the body of a
    // request that is not a GET.
    std::string argsString;
    // A POST's or PUT's own id (a UUID), given when it is queued and kept across its sends and
    // restarts: the backend applies one id once and answers a repeat with its first answer.
    std::string requestId;

    // A new random (version 4) UUID.
    static std::string NewRequestId();
};

// One backend call as callers describe it (not the HTTP layer's request).
class Request {
public:
    std::string method = "GET";
    std::string endpoint;        // first path segment after the base address, e.g. "users"
    std::string uriObject;       // optional second segment (an object id)
    std::string action;          // optional third segment
    std::string requestHash;     // signature of the request data, kept for later sends
    std::string urlOverride;     // a complete address used instead of the built one
    std::int64_t utcOffset = 0;  // backend time minus device time, ms, stamped when queued
    RequestData requestData;
    bool saveRequestOnExit = false;
    bool forceDoRequest = false;              // queued even when no player id is known
    std::optional<JsonTable> unAuthPayload;   // copied over the signed payload before sending
    std::vector<std::string> cacheObjectIDs;  // cached records that can answer this request
    bool requireCacheDependencies = true;
    std::optional<CacheSearchCriteria> hitCacheSearch;
    std::vector<CacheSearchCriteria> helperCacheSearch;
    bool cacheToDisk = false;  // the answer and its records go into the cache file
    bool doHeadRequest = false;
    std::int64_t cachedTimestamp = 0;  // creation time of the cached answer found when queued
    // While undelivered, the request is kept in the cache file and queued again at the next start.
    bool retryRequestFromDisk = false;
    bool ignoreFrozenRequestsFlag = false;
    // Whether anything in the run waits for the answer; an upload's (and one kept for later
    // runs) is not waited for, so a stepped run does not hold its frames for it.
    bool answerAwaited = true;
};

}  // namespace ZBServer
