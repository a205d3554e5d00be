#include "platform/engine/HeadlessHost.h"

#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"

namespace Engine {

void HeadlessHost::Step(double deltaTime) {
    Runtime::Frame(deltaTime);
}

int HeadlessHost::RunFrames(int n, double deltaTime) {
    int run = 0;
    while (run < n && !Application::quitRequested()) {
        Runtime::Frame(deltaTime);
        ++run;
    }
    // Asked during a frame or before the run: the notice goes out once.
    if (Application::quitRequested() && !Application::IsQuitting()) Quit();
    return run;
}

void HeadlessHost::Pause(bool paused) {
    Application::SendPause(paused);
}

void HeadlessHost::Quit() {
    Application::SendQuit();
}

void HeadlessHost::Reset() {
    Runtime::Reset();
}

}  // namespace Engine
