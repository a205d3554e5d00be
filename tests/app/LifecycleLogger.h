#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace App {

// A test component that logs the engine callbacks it gets, so a test can see
// the life cycle the host drives.
class LifecycleLogger final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "App.LifecycleLogger";
    static void RegisterType();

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
    void Write(const char* what) const;

    // Log every n-th update after the first, so a long run stays readable.
    std::int32_t m_logEveryUpdates = 60;
    std::int64_t m_updates = 0;
};

}  // namespace App
