/*
 * Turns a recording into poses and events for one registered actor. Each step scales the delta
 * into the player's own clock, converts that to a frame position, fires the events of frames newly
 * reached, then hands over the blended pose. The clock stands still while there is no recording,
 * no live actor or the actor is not moving.
 */
#include "gameplay/ghosts/GhostPlayer.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <cmath>

namespace ZBGameplay {

using ZBCore::Events::SubscriberId;

void GhostPlayer::OnCreate() {
    GhostReset.Subscribe(SubscriberId::Key(this), [this] { ResetPlayer(); });
}

void GhostPlayer::OnDestroy() {
    // Needed because the subscribed callback holds a raw `this`.
    GhostReset.Unsubscribe(SubscriberId::Key(this));
}

void GhostPlayer::ResetPlayer() {
    m_time = 0.0f;
    m_lastFrame = 0;
    m_initialPos = transform().position();
    m_doRubberBanding = GhostManager::RubberBandingOnPlay();
}

void GhostPlayer::RegisterAiController(IGhostPlayerInterface* ai) {
    m_aiController = ai;
    // The flag tells an actor that never was an engine object from one since destroyed; the
    // reference is empty in both cases. An actor of the first kind must outlive its registration.
    auto* object = dynamic_cast<Engine::Object*>(ai);
    m_aiControllerIsObject = object != nullptr;
    m_aiControllerLife = Engine::Ref<Engine::Object>(object);
}

IGhostPlayerInterface* GhostPlayer::Controller() const {
    if (m_aiControllerIsObject && !m_aiControllerLife) return nullptr;
    return m_aiController;
}

void GhostPlayer::Rewind(float seconds) {
    m_time = std::max(0.0f, m_time - seconds);
}

void GhostPlayer::OnFixedUpdate() {
    if (m_fixedUpdate) Step(Engine::Time::fixedDeltaTime());
}

void GhostPlayer::OnLateUpdate() {
    if (!m_fixedUpdate) Step(Engine::Time::deltaTime());
}

void GhostPlayer::Step(float delta) {
    IGhostPlayerInterface* ai = Controller();
    if (!m_ghostData || !ai || !ai->IsMoving()) return;

    float factor = m_doRubberBanding ? ai->RubberbandingValue() : 1.0f;
    factor *= m_topSpeedModifier;
    m_rubberBandSpeedControl = factor;

    m_time += factor * delta;
    const float f = m_time * m_ghostData->m_frameRate;
    const auto b = static_cast<std::int64_t>(std::trunc(f));
    // Signed, so an empty recording gives -1 as the limit instead of wrapping.
    const auto frames = static_cast<std::int64_t>(m_ghostData->m_frames.size());
    if (b >= frames - 1) {
        // Released before Finish(), so that a recording started from inside it is kept.
        m_ghostData = nullptr;
        ai->Finish();
        return;
    }

    const GhostManager::GhostDataPtr data = m_ghostData;  // an event may start another recording
    const std::vector<GhostManager::Metadata>* metadata = nullptr;
    // m_lastFrame does not go back on Rewind, so replayed frames fire nothing and pass null
    // metadata.
    for (std::int64_t i = m_lastFrame + 1; i <= b; ++i) {
        const GhostManager::Frame& frame = data->m_frames[static_cast<std::size_t>(i)];
        for (int e = 0; e < 32; ++e) {
            if (frame.events & (std::uint32_t{1} << e)) ai->TriggerEvent(e, &frame.metadata);
        }
        metadata = &frame.metadata;
    }
    if (b > m_lastFrame) m_lastFrame = static_cast<std::int32_t>(b);

    const GhostManager::Frame& from =
        data->m_frames[static_cast<std::size_t>(std::max<std::int64_t>(b, 0))];
    const GhostManager::Frame& to =
        data->m_frames[static_cast<std::size_t>(std::max<std::int64_t>(b, 0) + 1)];
    // At 30 frames a second, 0.55 s gives f = 16.5: halfway between frames 16 and 17.
    const float t = f - static_cast<float>(b);
    Engine::Vector3 position = Engine::Vector3::LerpUnclamped(from.position, to.position, t);
    const Engine::Quaternion rotation =
        Engine::Quaternion::LerpUnclamped(from.rotation, to.rotation, t);
    if (m_time < m_lerpTime && m_lerpTime > 0.0f)
        position = Engine::Vector3::Lerp(m_initialPos, position, m_time / m_lerpTime);
    ai->SetRecordData(position, rotation, metadata);
}

}  // namespace ZBGameplay
