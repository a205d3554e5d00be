/*
 * Remembers the cancel keys of a component's image requests so that destroying the component can
 * cancel them before the derived class cleans up.
 */
#include "core/Utils/BaseBehaviour.h"

namespace ZBCore::Utils {

void BaseBehaviour::OnDestroy() {
    CancelRequests();
    OnBehaviourDestroy();
}

void BaseBehaviour::ImageRequest(std::string url, WebImage::SuccessCallback callback,
                                 WebImage::FailedCallback failedCallback,
                                 WebImage::ProgressCallback progressCallback, std::string cancelKey,
                                 double requestTimeout) {
    if (!cancelKey.empty()) m_imageRequests.push_back(cancelKey);
    WebImage::Request(std::move(url), std::move(callback), std::move(failedCallback),
                      std::move(progressCallback), std::move(cancelKey), requestTimeout);
}

void BaseBehaviour::CancelRequests() {
    // The keys are moved to a local list first, so an ImageRequest made while the loop runs adds
    // to the member and cannot disturb the iteration.
    const std::vector<std::string> keys = std::move(m_imageRequests);
    m_imageRequests.clear();
    for (const auto& key : keys)
        WebImage::CancelRequest(key);
}

}  // namespace ZBCore::Utils
