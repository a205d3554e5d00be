#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::UI {
class Text;
}

// Shows "FPS: " and the mean frame rate of the last 30 frames on the text of
// its object. A frame that took no whole millisecond since the last one
// gives no rate and is left out of the mean.
class FrameCounterWidget final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "FrameCounterWidget";
    static constexpr std::size_t MAX_SAMPLES = 30;

    using Clock = std::function<std::int64_t()>;
    // Epoch milliseconds by default.
    static void SetClock(Clock clock);

    void OnCreate() override;
    void OnUpdate() override;

    // Newest first.
    const std::vector<float>& samples() const { return m_fps; }

private:
    static std::int64_t Now();

    Engine::Ref<Engine::UI::Text> m_text;
    std::int64_t m_lastTime = 0;
    std::vector<float> m_fps;
};
