#pragma once

#include "core/Debug/AssertManager.h"
#include "platform/engine/Component.h"

#include <functional>
#include <string>

namespace ZBCore {

// The assertion dialog: a box titled "ASSERT" with the message and two
// buttons, "IGNORE" and "CLOSE". Game time stands still while it is up.
// It is drawn with the immediate-mode debug drawing of a renderer; without
// one (headless) its text is logged and it closes at once, so a run never
// waits on a dialog nobody can see.
class AssertDialog final : public Engine::Component {
public:
    using ClosedCallback = std::function<void()>;
    using IgnoreCallback = std::function<void(const std::string& hash)>;

    // What draws the dialog each frame; true when it was drawn.
    using Drawer = std::function<bool(AssertDialog&)>;
    static void SetDrawer(Drawer drawer);

    void Initialise(AssertManager::ErrorContainer errorContainer, ClosedCallback closedCallback,
                    IgnoreCallback ignoreCallback);

    // The two buttons.
    void OnIgnorePressed();
    void OnClosePressed();

    const AssertManager::ErrorContainer& errorContainer() const { return m_errorContainer; }

    void OnUpdate() override;

private:
    AssertManager::ErrorContainer m_errorContainer;
    float m_previousTimeScale = 1.0f;
    ClosedCallback m_closedCallback;
    IgnoreCallback m_ignoreCallback;
};

}  // namespace ZBCore
