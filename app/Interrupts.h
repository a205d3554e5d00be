#pragma once

namespace App {

// Ctrl-C (SIGINT) and SIGTERM. The first asks the run to end: the frame loop
// stops after its frame and the app leaves and saves as usual. A second one
// while that shutdown is under way ends the process at once with
// EXIT_INTERRUPTED_AGAIN, for a shutdown that hangs.
constexpr int EXIT_INTERRUPTED_AGAIN = 130;

void InstallInterruptHandlers();
bool Interrupted();
// Forgets an earlier interrupt (a new run in the same process).
void ClearInterrupted();

}  // namespace App
