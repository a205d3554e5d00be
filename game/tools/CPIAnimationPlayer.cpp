/*
 * Turns a held touch into motion and a release into a standstill. OnCreate gathers the players
 * under the listed objects and subscribes to touch; a press then runs Play and a release runs
 * Stop, which start ramps that rewrite the animators' speed and the global time scale frame by
 * frame. The two ramps keep separate handles, so one can be replaced without ending the other.
 */
#include "game/tools/CPIAnimationPlayer.h"

#include "game/tools/CPICompletedEvent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/video/VideoPlayer.h"

using ZBCore::Events::SubscriberId;

namespace {

// Each frame the value goes linearly from `from` to `to` by the real time
// passed; a time of 0 sets the end at once.
Engine::Routine Ramp(std::function<void(float)> set, float from, float to, float time) {
    if (time <= 0.0f) {
        set(to);
        co_return;
    }
    // From 0 to 1 over 0.5 seconds, the value is 0.2 once 0.1 seconds have passed. The loop ends
    // without writing the end value, so it is set afterwards.
    float elapsed = 0.0f;
    while (elapsed < time) {
        set(from + (to - from) * (elapsed / time));
        co_await Engine::NextFrame{};
        // Real time is needed because the ramp may be changing the time scale itself: scaled time
        // would crawl as the scale nears 0.
        elapsed += Engine::Time::unscaledDeltaTime();
    }
    set(to);
}

}  // namespace

void CPIAnimationPlayer::RegisterType() {
    Engine::ComponentRegistry::Register<CPIAnimationPlayer>(TYPE_NAME)
        .Field("m_gameObjects", &CPIAnimationPlayer::m_gameObjects)
        .Field("m_playStopTime", &CPIAnimationPlayer::m_playStopTime);
}

void CPIAnimationPlayer::OnCreate() {
    ZBGameplay::TouchArea::Input.Subscribe(this, &CPIAnimationPlayer::OnTouch);
    CPICompletedEvent::Subscribe(SubscriberId::Key(this), [this] { m_enabled = false; });
    for (const auto& ref : m_gameObjects) {
        Engine::GameObject* object = ref.Get();
        if (!object) continue;
        for (Engine::Animator* animator : object->GetComponentsInChildren<Engine::Animator>())
            m_animators.emplace_back(animator);
        for (Engine::TimelinePlayer* director :
             object->GetComponentsInChildren<Engine::TimelinePlayer>())
            m_directors.emplace_back(director);
        for (Platform::VideoPlayer* video : object->GetComponentsInChildren<Platform::VideoPlayer>())
            m_videos.emplace_back(video);
    }
    // m_playing is still false, so this stops the animators and videos but leaves the clock alone.
    // The lists must be filled by now, or there would be nothing to stop.
    Stop(0.0f);
    Engine::Time::SetTimeScale(1.0f);
}

void CPIAnimationPlayer::OnDestroy() {
    ZBGameplay::TouchArea::Input.Unsubscribe(this, &CPIAnimationPlayer::OnTouch);
    CPICompletedEvent::Unsubscribe(SubscriberId::Key(this));
}

void CPIAnimationPlayer::OnTouch(ZBGameplay::TouchArea::PressType press) {
    if (!m_enabled) return;
    if (press == ZBGameplay::TouchArea::DOWN)
        Play(m_playStopTime);
    else
        Stop(m_playStopTime);
}

void CPIAnimationPlayer::Play(float time) {
    RampAnimators(0.0f, 1.0f, time);
    // m_playing stays true after a release, so the timelines are started once and later presses
    // only ramp the clock.
    if (!m_playing) {
        for (const auto& director : m_directors)
            if (Engine::TimelinePlayer* player = director.Get()) player->Play();
    } else if (!m_directors.empty()) {
        RampTimeScale(0.0f, 1.0f, time);
    }
    for (const auto& video : m_videos)
        if (Platform::VideoPlayer* player = video.Get()) player->Play();
    m_playing = true;
}

void CPIAnimationPlayer::Stop(float time) {
    RampAnimators(1.0f, 0.0f, time);
    // The time scale is global, so it is left alone before the first press and when there are no
    // timelines to hold.
    if (m_playing && !m_directors.empty()) RampTimeScale(1.0f, 0.0f, time);
    for (const auto& video : m_videos)
        if (Platform::VideoPlayer* player = video.Get()) player->Pause();
}

// A new ramp replaces the one under way, so a quick press and release never
// leave two ramps writing the same value.
void CPIAnimationPlayer::RampAnimators(float from, float to, float time) {
    if (m_animatorRamp) StopRoutine(m_animatorRamp);
    std::vector<Engine::Ref<Engine::Animator>> animators = m_animators;
    auto set = [animators](float speed) {
        for (const auto& ref : animators)
            if (Engine::Animator* animator = ref.Get()) animator->SetSpeed(speed);
    };
    // No routine is started unless the component is active and enabled; the end value is then
    // applied at once.
    if (!isActiveAndEnabled()) {
        set(to);
        return;
    }
    m_animatorRamp = StartRoutine(Ramp(std::move(set), from, to, time));
}

void CPIAnimationPlayer::RampTimeScale(float from, float to, float time) {
    if (m_clockRamp) StopRoutine(m_clockRamp);
    auto set = [](float scale) { Engine::Time::SetTimeScale(scale); };
    if (!isActiveAndEnabled()) {
        set(to);
        return;
    }
    m_clockRamp = StartRoutine(Ramp(set, from, to, time));
}
