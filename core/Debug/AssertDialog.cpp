/*
 * Stops game time while an assertion is up and restores it when a button is pressed. Initialise
 * has to run before either button method, since it stores the message, the callbacks and the time
 * scale they use. A single drawer serves every dialog.
 */
#include "core/Debug/AssertDialog.h"

#include "platform/device/Log.h"
#include "platform/engine/Time.h"

namespace ZBCore {

namespace {
AssertDialog::Drawer& TheDrawer() {
    static AssertDialog::Drawer drawer;
    return drawer;
}
}  // namespace

void AssertDialog::SetDrawer(Drawer drawer) {
    TheDrawer() = std::move(drawer);
}

void AssertDialog::Initialise(AssertManager::ErrorContainer errorContainer,
                              ClosedCallback closedCallback, IgnoreCallback ignoreCallback) {
    m_errorContainer = std::move(errorContainer);
    m_closedCallback = std::move(closedCallback);
    m_ignoreCallback = std::move(ignoreCallback);
    m_previousTimeScale = Engine::Time::timeScale();
    Engine::Time::SetTimeScale(0.0f);
    if (!TheDrawer()) {
        Platform::Log::Error("ASSERT", "{}", m_errorContainer.message);
        OnClosePressed();
    }
}

void AssertDialog::OnUpdate() {
    if (const Drawer& drawer = TheDrawer()) drawer(*this);
}

void AssertDialog::OnIgnorePressed() {
    Engine::Time::SetTimeScale(m_previousTimeScale);
    if (auto callback = m_ignoreCallback) callback(m_errorContainer.encrypt);
}

void AssertDialog::OnClosePressed() {
    // Restored before the callback, which may call Initialise for the next assertion and would
    // otherwise save 0 as the previous scale. The callback runs from a copy because Initialise
    // replaces the member.
    Engine::Time::SetTimeScale(m_previousTimeScale);
    if (auto callback = m_closedCallback) callback();
}

}  // namespace ZBCore
