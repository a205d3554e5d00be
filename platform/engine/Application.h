#pragma once

#include "platform/engine/Event.h"

namespace Engine {

// Process-wide application state and the notices the host sends: pause and
// resume (app sent to the background and back) and quit. Each notice goes to
// every component whose OnCreate has run and that is not being destroyed, in
// creation order, whether enabled or not.
class Application {
public:
    // True from the first quit notice on.
    static bool IsQuitting();
    static bool isPaused();

    // A component asks to quit: the host sends the quit notice after the current frame.
    static void Quit();
    static bool quitRequested();

    // The frame rate the game asks for (frames a second); -1 when it asked for none. The window
    // host paces its frames to it; a headless run keeps its own step.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Whether the game goes on running while its window is in the background (another
    // window has the focus); false by default: the game pauses there as on a phone.
    static bool runInBackground();
    static void SetRunInBackground(bool run);

    // Host side.
    static void SendPause(bool paused);
    static void SendQuit();

    // For listeners that are not components; raised after the components heard.
    static Event<bool>& paused();
    static Event<>& quitting();

    static void Reset();
};

}  // namespace Engine
