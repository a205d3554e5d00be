#pragma once

#include "server/QueueStatus.h"
#include "server/Request.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ZBServer {

namespace Requests {
class ServerObjectBase;
}

// What the backend cache needs of the backend client that owns it: its request queue, its clock
// offset, and where to report a failed write.
class IServerCacheOwner {
public:
    // One entry of the request queue as the cache sees it.
    struct QueueEntry {
        const std::string& cacheKey;
        const Request& request;
        QueueStatus status;
        // The record the entry depends on (nothing in this system sets one).
        const Requests::ServerObjectBase* dependantObject;
    };

    virtual ~IServerCacheOwner() = default;

    // Every entry of the request queue, in the queue's order.
    virtual void ForEachQueueItem(const std::function<void(const QueueEntry&)>& visit) const = 0;
    // Queues a request read back from the cache file: no group, callbacks that do nothing (the
    // cache's CachedRequestFailed and CachedRequestSuccess), cache time-out 0, no response
    // time-out. The request arrives marked retryRequestFromDisk.
    virtual void QueueSavedRequest(Request request) = 0;
    // Backend time minus device time, ms (0 until an answer carried the backend's time).
    virtual std::int64_t GetUTCOffset() const = 0;
    // A failed synchronous write of the cache file: the crash reporter's log line and exception.
    virtual void ReportCacheWriteFailure(std::string_view logLine,
                                         std::string_view exceptionMessage) = 0;
    // For that log line.
    virtual std::string GetVendorId() const = 0;
    virtual std::string GetPlayerId() const = 0;
};

}  // namespace ZBServer
