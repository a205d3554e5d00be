#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>

namespace App {

// A test component that logs the engine callbacks it gets, so a test can see
// the life cycle the host drives. Like the system's start-up object it may
// keep its object across scenes, and it owns a plain listener subscribed to
// the application's quitting event, as the system's services subscribe to
// event hubs; the listener unsubscribes when the logger is destroyed, which
// must happen while the engine still lives.
class LifecycleLogger final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "App.LifecycleLogger";
    static void RegisterType();

    LifecycleLogger();
    ~LifecycleLogger() override;

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    std::int64_t updates() const { return m_updates; }

private:
    class QuitListener;

    void Write(const char* what) const;

    // Log every n-th update after the first, so a long run stays readable.
    std::int32_t m_logEveryUpdates = 60;
    // Keep the object across scene loads and unloads.
    bool m_keepAcrossScenes = false;
    std::int64_t m_updates = 0;
    std::unique_ptr<QuitListener> m_quitListener;
};

}  // namespace App
