/*
 * Provides a review request that waits one frame and then ends.
 */
#include "core/UI/NativeReviewRequest.h"

namespace ZBCore::UI {

Engine::Routine NativeReviewRequest::RequestReview(std::function<void()>, std::function<void()>) {
    auto wait = Engine::NextFrame{};
    co_await wait;
}

}  // namespace ZBCore::UI
