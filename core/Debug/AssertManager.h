#pragma once

#include "platform/engine/Ref.h"

#include <deque>
#include <set>
#include <string>
#include <string_view>

namespace ZBCore {

class AssertDialog;

// Queue of failed assertions, shown one at a time in the assertion dialog.
// An assertion's identity is the MD5 of its text; "IGNORE" in the dialog
// silences that identity for the rest of the process.
class AssertManager {
public:
    struct ErrorContainer {
        std::string message;
        std::string encrypt;  // MD5 of the message: its identity
    };

    // The process's queue, made on first use.
    static AssertManager& Instance();
    // Instance().HandleError(system, message).
    static void HandleAssertion(std::string_view system, std::string_view message);

    // Queues "system\nmessage" unless ignored, and shows the next one when no
    // dialog is up.
    void HandleError(std::string_view system, std::string_view message);

    std::size_t pendingCount() const { return m_pendingErrors.size(); }
    bool IsIgnored(const std::string& hash) const { return m_ignoreAsserts.count(hash) > 0; }
    AssertDialog* dialog() const { return m_assertDialog.Get(); }

    // Forgets the queue, the ignore list and the dialog (tests).
    static void Reset();

private:
    void CheckForNextAssertion();
    void Show(ErrorContainer container);
    void DialogClosed();
    void DialogIgnored(const std::string& hash);

    std::deque<ErrorContainer> m_pendingErrors;
    Engine::Ref<AssertDialog> m_assertDialog;
    std::set<std::string> m_ignoreAsserts;
};

}  // namespace ZBCore
