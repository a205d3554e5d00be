#pragma once

#include "platform/engine/Routine.h"

#include <functional>

namespace ZBCore::UI {

// The seam for the platform's own review prompt. This platform has none:
// the routine ends after one frame, showing nothing and calling neither
// callback. Nothing in the system starts it.
class NativeReviewRequest {
public:
    static Engine::Routine RequestReview(std::function<void()> failedCallback,
                                         std::function<void()> shownCallback);
};

}  // namespace ZBCore::UI
