/*
 * Records SIGINT or SIGTERM in a flag for the program to poll; a second signal before
 * ClearInterrupted() ends the process at once.
 */
#include "app/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace App {

namespace {

std::atomic<bool> s_interrupted{false};
// A lock could deadlock if the signal came while the interrupted thread held it.
static_assert(std::atomic<bool>::is_always_lock_free, "used from a signal handler");

extern "C" void OnInterrupt(int) {
    // exchange returns the old value, so the first signal only sets the flag.
    if (s_interrupted.exchange(true)) {
        // Only async-signal-safe calls from here on.
        static const char message[] = "interrupted again: exiting now\n";
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(EXIT_INTERRUPTED_AGAIN);
    }
}

}  // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
    return s_interrupted.load();
}

void ClearInterrupted() {
    s_interrupted.store(false);
}

}  // namespace App
