#pragma once

#include "core/Events/HubEvent.h"
#include "gameplay/ghosts/GhostManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace ZBGameplay {

// What a ghost drives (the AI controller): its pose every step, the
// recorded events, the end of the recording; it says whether it moves and,
// for rubber-banding, how fast the ghost should go.
class IGhostPlayerInterface {
public:
    using Metadata = GhostManager::Metadata;
    virtual ~IGhostPlayerInterface() = default;
    // `metadata`: that of the last frame passed in this step, or null.
    virtual void SetRecordData(const Engine::Vector3& position, const Engine::Quaternion& rotation,
                               const std::vector<Metadata>* metadata) = 0;
    virtual void TriggerEvent(std::int32_t recordedEvent,
                              const std::vector<Metadata>* metadata) = 0;
    virtual void Finish() = 0;
    virtual bool IsMoving() = 0;
    virtual float RubberbandingValue() = 0;
};

// Plays one recording back: its own clock (sped up or slowed by the actor's
// rubber-banding value and the top-speed modifier), poses interpolated
// between recorded frames, each recorded event fired once, the actor told
// once when the last frame pair is passed. For the first m_lerpTime seconds
// the pose is drawn from where the player started toward the recorded path.
//
// Life cycle, as Engine::Component, and:
//   OnCreate       hears GhostReset;
//   OnFirstFrame   and on every GhostReset: the clock back to 0, the start
//                  position taken, rubber-banding as the manager says;
//   OnFixedUpdate  one step with the fixed step when m_fixedUpdate,
//   OnLateUpdate   otherwise one step with the frame's delta;
//   OnDestroy      stops hearing GhostReset.
// Main thread only.
class GhostPlayer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.GhostPlayer";
    static void RegisterType();

    static inline ZBCore::Events::HubEvent<> GhostReset;
    static void SendGhostResetEvent() { GhostReset.Raise(); }

    void OnCreate() override;
    void OnFirstFrame() override { ResetPlayer(); }
    void OnFixedUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    void StartPlayback(GhostManager::GhostDataPtr ghostData) { m_ghostData = std::move(ghostData); }
    // Not owned; an actor that is an engine object is dropped once destroyed.
    void RegisterAiController(IGhostPlayerInterface* ai);
    // Back in recording time; events already fired are not fired again.
    void Rewind(float seconds);
    void SetSpeedModifier(float modifier) { m_topSpeedModifier = modifier; }
    float LerpTime() const { return m_lerpTime; }
    bool HasRecording() const { return static_cast<bool>(m_ghostData); }
    float PlayedTime() const { return m_time; }

    // One playback step of `delta` seconds.
    void Step(float delta);

private:
    void ResetPlayer();
    IGhostPlayerInterface* Controller() const;

    IGhostPlayerInterface* m_aiController = nullptr;
    Engine::Ref<Engine::Object> m_aiControllerLife;  // set when the actor is an engine object
    bool m_aiControllerIsObject = false;
    GhostManager::GhostDataPtr m_ghostData;
    Engine::Vector3 m_initialPos;
    float m_rubberBandSpeedControl = 1.0f;
    float m_time = 0.0f;
    std::int32_t m_lastFrame = 0;
    float m_topSpeedModifier = 1.0f;
    float m_lerpTime = 3.0f;
    bool m_fixedUpdate = true;
    bool m_doRubberBanding = false;
};

}  // namespace ZBGameplay
