#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonValue.h"
#include "platform/engine/Routine.h"
#include "server/QueueStatus.h"
#include "server/Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBServer {

namespace Requests {
class ServerObjectDocument;
}

// Progress of a request; nothing fills it.
struct ProgressDetail {
    std::string status;
    float completion = 0;
    JsonTable partialData;
};

// The callbacks of one caller of a queued request. Any may be empty.
struct QueueCallbacks {
    std::function<void(const ProgressDetail&)> progress;  // never invoked
    ZBCore::Services::IServer::FinishedCallback finished;
    ZBCore::Services::IServer::ErrorCallback error;
    ZBCore::Services::IServer::CacheCallback cache;
    std::string group;  // the caller's request group; stored only
};

// One entry of the backend request queue: the request, where it goes, its state and every
// caller waiting for it.
class QueueItem {
public:
    // `creationTimeStamp` is now (device epoch ms).
    QueueItem();

    std::int64_t creationTimeStamp = 0;
    QueueStatus status = QueueStatus::NEW_REQUEST;
    std::string uri;  // the address being called
    std::shared_ptr<Request> request;
    // The record the entry depends on; nothing in this system sets one.
    std::shared_ptr<Requests::ServerObjectDocument> dependantObject;
    float responseTimeout = -1;     // seconds; 0 or less: none
    std::int64_t cacheTimeout = 0;  // ms
    bool sessionAvailable = false;
    std::int32_t timeoutRetryCount = 0;
    bool showPopupForErrors = false;      // not read
    std::string cacheKey;                 // the request key
    JsonTable options;                    // not read
    bool ditchRequestIfCanceled = false;  // not read
    std::int32_t numRetries = 0;
    std::vector<QueueCallbacks> callbacks;
    Engine::RoutineHandle responseTimeoutRoutine;

    // Forced retries in a row without an answer (no connection), for their back-off.
    std::int32_t forcedRetries = 0;
    // Not sent again before this wall-clock time (seconds; 0: at once).
    double notBefore = 0;
    // Counts the sends, so a time-out armed for an earlier send leaves a later one alone.
    std::uint32_t sendCount = 0;
};

}  // namespace ZBServer
