#pragma once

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

    // Cancels every remembered image request, in the order they were made
    // (a key remembered twice is cancelled twice), and forgets them.
    void CancelRequests();
    const std::vector<std::string>& imageRequests() const { return m_imageRequests; }

protected:
    // The derived class's destroy step; runs after CancelRequests.
    virtual void OnBehaviourDestroy() {}
    // Keeps a cancel key of an image request this component started.
    void RememberImageRequest(std::string cancelKey) {
        m_imageRequests.push_back(std::move(cancelKey));
    }

private:
    std::vector<std::string> m_imageRequests;
};

}  // namespace ZBCore::Utils
