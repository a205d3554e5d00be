#pragma once

#include "gameplay/controls/TouchArea.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace Engine {
class Animator;
class TimelinePlayer;
}  // namespace Engine

namespace Platform {
class VideoPlayer;
}

// Runs a capture scene's animations only while the screen is held: a press
// ramps every animator under its objects up to full speed over
// m_playStopTime seconds of real time and a release ramps them down again.
// The first press starts the timelines; later ones ramp the clock's scale
// instead of restarting them. Every active video player under its objects
// plays on a press and pauses on a release. Once the take is complete,
// touches do nothing.
class CPIAnimationPlayer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CPIAnimationPlayer";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    void Play(float time);
    void Stop(float time);

    bool playing() const { return m_playing; }
    bool inputEnabled() const { return m_enabled; }
    const std::vector<Engine::Ref<Engine::Animator>>& animators() const { return m_animators; }
    const std::vector<Engine::Ref<Engine::TimelinePlayer>>& directors() const {
        return m_directors;
    }
    const std::vector<Engine::Ref<Platform::VideoPlayer>>& videos() const { return m_videos; }

    std::vector<Engine::Ref<Engine::GameObject>> m_gameObjects;
    float m_playStopTime = 0.5f;

private:
    void OnTouch(ZBGameplay::TouchArea::PressType press);
    void RampAnimators(float from, float to, float time);
    void RampTimeScale(float from, float to, float time);

    std::vector<Engine::Ref<Engine::Animator>> m_animators;
    std::vector<Engine::Ref<Engine::TimelinePlayer>> m_directors;
    std::vector<Engine::Ref<Platform::VideoPlayer>> m_videos;
    bool m_enabled = true;
    bool m_playing = false;
    Engine::RoutineHandle m_animatorRamp;
    Engine::RoutineHandle m_clockRamp;
};
