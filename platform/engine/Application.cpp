/*
 * Keeps the process-wide flags, the frame rate wish and two events in one State, and passes the
 * host's notices on. SendPause and SendQuit set the flag first, then tell the world, then raise
 * the event, so whoever hears a notice already reads the new state. Quit merely records a wish,
 * which the host has to look for through quitRequested.
 */
#include "platform/engine/Application.h"

#include "platform/engine/World.h"

namespace Engine {

namespace {

struct State {
    bool quitting = false;
    bool paused = false;
    bool quitRequested = false;
    int targetFrameRate = -1;
    bool runInBackground = false;
    Event<bool> pausedEvent;
    Event<> quittingEvent;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool Application::IsQuitting() {
    return S().quitting;
}
int Application::targetFrameRate() {
    return S().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    // Every rate that is not positive becomes -1: 60 stays 60, while 0 and -5 both mean no wish.
    S().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}
bool Application::runInBackground() {
    return S().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    S().runInBackground = run;
}
bool Application::isPaused() {
    return S().paused;
}
void Application::Quit() {
    S().quitRequested = true;
}
bool Application::quitRequested() {
    return S().quitRequested;
}

void Application::SendPause(bool paused) {
    S().paused = paused;
    detail::World::Get().SendPause(paused);
    S().pausedEvent.Invoke(paused);
}

void Application::SendQuit() {
    S().quitting = true;
    detail::World::Get().SendQuit();
    S().quittingEvent.Invoke();
}

Event<bool>& Application::paused() {
    return S().pausedEvent;
}
Event<>& Application::quitting() {
    return S().quittingEvent;
}

void Application::Reset() {
    State& s = S();
    s.quitting = false;
    s.paused = false;
    s.quitRequested = false;
    s.targetFrameRate = -1;
    s.runInBackground = false;
    // Listeners go too; one that outlives a reset must subscribe again.
    s.pausedEvent.Clear();
    s.quittingEvent.Clear();
}

}  // namespace Engine
