/*
 * Each engine callback writes one line to the "lifecycle" log with the object's name and the frame
 * count, while updates are thinned out by a counter. OnCreate also makes the quit listener, so the
 * quitting event is heard only from then on, and separately from OnApplicationQuit.
 */
#include "LifecycleLogger.h"

#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

#include <string>

namespace App {

// Logs the application's quitting event for its owner; subscribed for as
// long as it lives.
class LifecycleLogger::QuitListener {
public:
    explicit QuitListener(std::string owner)
        : m_owner(std::move(owner)),
          m_subscription(Engine::Application::quitting().Subscribe([this] {
              // The callback holds this object's address, which is why copying is deleted; m_owner
              // is declared before m_subscription so the name exists before the callback is
              // registered.
              Platform::Log::Info("lifecycle", "{} heard the quitting event", m_owner);
          })) {}
    ~QuitListener() { Engine::Application::quitting().Unsubscribe(m_subscription); }
    QuitListener(const QuitListener&) = delete;
    QuitListener& operator=(const QuitListener&) = delete;

private:
    std::string m_owner;
    Engine::Event<>::Id m_subscription;
};

void LifecycleLogger::RegisterType() {
    Engine::ComponentRegistry::Register<LifecycleLogger>(TYPE_NAME)
        .Field("m_logEveryUpdates", &LifecycleLogger::m_logEveryUpdates)
        .Field("m_keepAcrossScenes", &LifecycleLogger::m_keepAcrossScenes);
}

LifecycleLogger::LifecycleLogger() = default;
// Defined here, where QuitListener is complete, because unique_ptr needs the full type to delete
// it.
LifecycleLogger::~LifecycleLogger() = default;

void LifecycleLogger::Write(const char* what) const {
    Platform::Log::Info("lifecycle", "{} {} (frame {})", name(), what, Engine::Time::frameCount());
}

void LifecycleLogger::OnCreate() {
    Write("create");
    if (m_keepAcrossScenes) Engine::GameObject::DontDestroyOnLoad(&gameObject());
    m_quitListener = std::make_unique<QuitListener>(name());
}
void LifecycleLogger::OnEnable() {
    Write("enable");
}
void LifecycleLogger::OnFirstFrame() {
    Write("first frame");
}

void LifecycleLogger::OnUpdate() {
    ++m_updates;
    // With an interval of 60, updates 1, 60 and 120 are logged; zero or less logs only the first,
    // and the test for it also prevents a modulo by zero.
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
