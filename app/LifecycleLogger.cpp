/*
 * Writes a line to the log at each lifecycle callback, with the object's name and the frame; only
 * updates are thinned out.
 */
#include "app/LifecycleLogger.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace App {

void LifecycleLogger::Write(const char* what) const {
    Platform::Log::Info("lifecycle", "{} {} (frame {})", name(), what, Engine::Time::frameCount());
}

void LifecycleLogger::OnCreate() {
    Write("create");
}
void LifecycleLogger::OnEnable() {
    Write("enable");
}
void LifecycleLogger::OnFirstFrame() {
    Write("first frame");
}

void LifecycleLogger::OnUpdate() {
    ++m_updates;
    // With m_logEveryUpdates at 60 this logs updates 1, 60 and 120; at 0 or below, only the first.
    // The test for above zero must come before the remainder, which would otherwise divide by
    // zero.
    if (m_updates == 1 || (m_logEveryUpdates > 0 && m_updates % m_logEveryUpdates == 0)) {
        Platform::Log::Info("lifecycle", "{} update {} (frame {})", name(), m_updates,
                            Engine::Time::frameCount());
    }
}

void LifecycleLogger::OnDisable() {
    Write("disable");
}
void LifecycleLogger::OnDestroy() {
    Write("destroy");
}
void LifecycleLogger::OnApplicationPause(bool paused) {
    Write(paused ? "pause" : "resume");
}
void LifecycleLogger::OnApplicationQuit() {
    Write("quit");
}

}  // namespace App
