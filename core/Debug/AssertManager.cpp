/*
 * Feeds failed assertions one by one to a single reusable dialog. HandleError queues a text with
 * its hash, CheckForNextAssertion takes the oldest one not ignored, and Show puts it up. The
 * dialog's buttons return through the callbacks given in Show, which hide the dialog and ask for
 * the next assertion.
 */
#include "core/Debug/AssertManager.h"

#include "core/Debug/AssertDialog.h"
#include "core/Utils/Encryption.h"
#include "platform/engine/GameObject.h"

#include <memory>

namespace ZBCore {

namespace {
std::unique_ptr<AssertManager>& TheManager() {
    static std::unique_ptr<AssertManager> manager;
    return manager;
}
}  // namespace

AssertManager& AssertManager::Instance() {
    auto& manager = TheManager();
    if (!manager) manager = std::make_unique<AssertManager>();
    return *manager;
}

void AssertManager::HandleAssertion(std::string_view system, std::string_view message) {
    Instance().HandleError(system, message);
}

void AssertManager::HandleError(std::string_view system, std::string_view message) {
    std::string text;
    text.reserve(system.size() + 1 + message.size());
    // The system is part of the identity, so the same message under "DEFAULT" and under "AUDIO" is
    // ignored separately.
    text.append(system).append("\n").append(message);
    std::string hash = Utils::Encryption::CalculateMD5Hash(text);
    if (IsIgnored(hash)) return;
    m_pendingErrors.push_back({std::move(text), std::move(hash)});
    CheckForNextAssertion();
}

void AssertManager::CheckForNextAssertion() {
    AssertDialog* dialog = m_assertDialog.Get();
    if (dialog && dialog->gameObject().activeSelf()) return;
    while (!m_pendingErrors.empty()) {
        ErrorContainer next = std::move(m_pendingErrors.front());
        m_pendingErrors.pop_front();
        // Checked again because the same text can be queued several times before its first showing
        // is ignored.
        if (IsIgnored(next.encrypt)) continue;
        Show(std::move(next));
        return;
    }
}

void AssertManager::Show(ErrorContainer container) {
    AssertDialog* dialog = m_assertDialog.Get();
    if (!dialog) {
        Engine::GameObject* object = Engine::GameObject::Create("Assert");
        dialog = object->AddComponent<AssertDialog>();
        m_assertDialog = dialog;
        if (!dialog) return;
    } else {
        dialog->gameObject().SetActive(true);
    }
    // Without a drawer, Initialise closes the dialog before it returns, so DialogClosed and the
    // next Show run nested inside this call.
    dialog->Initialise(
        std::move(container), [this] { DialogClosed(); },
        [this](const std::string& hash) { DialogIgnored(hash); });
}

void AssertManager::DialogClosed() {
    // Hidden first, because CheckForNextAssertion returns at once while the dialog is active.
    if (AssertDialog* dialog = m_assertDialog.Get()) dialog->gameObject().SetActive(false);
    CheckForNextAssertion();
}

void AssertManager::DialogIgnored(const std::string& hash) {
    // The hash can refer to the dialog's own container, which the next Show overwrites, so it is
    // stored before DialogClosed runs.
    m_ignoreAsserts.insert(hash);
    DialogClosed();
}

void AssertManager::Reset() {
    auto& manager = TheManager();
    // The dialog's callbacks point at the manager: it goes first.
    if (manager && manager->m_assertDialog)
        Engine::GameObject::DestroyImmediate(&manager->m_assertDialog->gameObject());
    manager.reset();
}

}  // namespace ZBCore
