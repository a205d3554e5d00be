#pragma once

#include "core/Utils/WebImage.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace ZBCore::Utils {

// Common base of the system's scene components (singletons, pop-ups,
// animators, channels). Life cycle as Engine::Component, except that the
// destroy callback is the base's: it cancels the component's image requests
// first, then runs OnBehaviourDestroy for the derived class.
class BaseBehaviour : public Engine::Component {
public:
    void OnDestroy() final;

    // Loads a picture through WebImage::Request, remembering the cancel key
    // (an empty one is not remembered, and loads nothing).
    void ImageRequest(std::string url, WebImage::SuccessCallback callback,
                      WebImage::FailedCallback failedCallback = {},
                      WebImage::ProgressCallback progressCallback = {},
                      std::string cancelKey = WebImage::DEFAULT_URL_CANCEL_KEY,
                      double requestTimeout = -1.0);
    // Cancels every remembered image request, in the order they were made
    // (a key remembered twice is cancelled twice), and forgets them.
    void CancelRequests();
    const std::vector<std::string>& imageRequests() const { return m_imageRequests; }

protected:
    // The derived class's destroy step; runs after CancelRequests.
    virtual void OnBehaviourDestroy() {}

private:
    std::vector<std::string> m_imageRequests;
};

}  // namespace ZBCore::Utils
