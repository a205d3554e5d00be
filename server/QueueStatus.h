#pragma once

#include <cstdint>

namespace ZBServer {

// The state of a queued backend request. No operation of this system sets CANCELED or REFRESH.
enum class QueueStatus : std::int32_t {
    NEW_REQUEST = 0,
    IN_PROGRESS = 1,
    CANCELED = 2,
    TIMEOUT = 3,
    ERROR = 4,
    REPEAT = 5,
    FINISHED = 6,
    REFRESH = 7,
};

// Still to be answered: new, being sent, or waiting to be sent again.
constexpr bool IsActive(QueueStatus status) {
    return status == QueueStatus::NEW_REQUEST || status == QueueStatus::IN_PROGRESS ||
           status == QueueStatus::REPEAT || status == QueueStatus::REFRESH;
}

}  // namespace ZBServer
