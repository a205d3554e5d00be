/*
 * Keeps a taser target on the live copy of its character and plays the reaction when it is hit.
 * Taser activation makes the copy and records its offset, late updates follow the copy by that
 * offset, and TaserHit hands over to a timeline or animates the copy. HasTaserTimeline and
 * TimelineDuration describe the timeline found by the last TaserHit, so they are meaningful only
 * after it.
 */
#include "game/police/PickupDriver.h"

#include "core/UI/UIAnimator.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/LevelRoot.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/TimelinesController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

namespace {

constexpr const char* LOG = "police";

Engine::TimelinePlayer* CurrentStageTazerEndTimeline() {
    LevelRoot* root = LevelRoot::Instance();
    TimelinesController* timelines = root ? root->timelineController() : nullptr;
    return timelines ? timelines->currentStageTazerEndTimeline() : nullptr;
}

}  // namespace

void PickupDriver::RegisterType() {
    Engine::ComponentRegistry::Register<PickupDriver>(TYPE_NAME)
        .Field("m_objectStateCopy", &PickupDriver::m_objectStateCopy)
        .Field("m_particlesObj", &PickupDriver::m_particlesObj)
        .Field("m_animClip", &PickupDriver::m_animClip)
        .Field("m_disableRootMotion", &PickupDriver::m_disableRootMotion);
}

void PickupDriver::SetObjectStateCopy(ObjectStateCopy* copy) {
    m_objectStateCopy = copy;
}

void PickupDriver::OnCreate() {
    GameplayEvents::TaserActivatedEvent.Subscribe(
        this, &PickupDriver::GameplayEvents_TaserActivatedEvent);
}

void PickupDriver::OnDestroy() {
    GameplayEvents::TaserActivatedEvent.Unsubscribe(
        this, &PickupDriver::GameplayEvents_TaserActivatedEvent);
}

void PickupDriver::GameplayEvents_TaserActivatedEvent() {
    ObjectStateCopy* copier = m_objectStateCopy.Get();
    // Without a copier the animator stays null, so a later hit that finds no timeline can only
    // switch on the particles.
    if (!copier) {
        Platform::Log::Warning(LOG, "PickupDriver on '{}' has no ObjectStateCopy", name());
        return;
    }
    copier->CopyObject();
    Engine::GameObject* copy = copier->copiedObject();
    m_animator = copy ? copy->GetComponentInChildren<ZBCore::UI::UIAnimator>(true) : nullptr;
    // Kept in this object's own space, so the expected position follows the target's own moves and
    // turns.
    if (copy) m_copyOffset = transform().InverseTransformPoint(copy->transform().position());
}

void PickupDriver::OnLateUpdate() {
    const ObjectStateCopy* copier = m_objectStateCopy.Get();
    Engine::GameObject* copy = copier ? copier->copiedObject() : nullptr;
    if (!copy) return;
    Engine::Transform& body = copy->transform();
    const Engine::Vector3 at = body.position();
    // With an offset of (1,0,0) and an unrotated, unscaled target at the origin, a copy that
    // walked to (1,0,2) gives a drift of (0,0,2), and the target moves by that much. A copy held
    // under it would be carried on to (1,0,4), hence the reset to `at` below.
    const Engine::Vector3 drift = at - transform().TransformPoint(m_copyOffset);
    // The limit is on the squared length, so drifts under 0.00001 units are ignored.
    if (drift.sqrMagnitude() < 1e-10f) return;
    transform().SetPosition(transform().position() + drift);
    // A copy held under the target stays where it went.
    if (body.IsChildOf(transform())) body.SetPosition(at);
}

bool PickupDriver::TaserHit() {
    // Looked up at the hit, not at activation, so it belongs to the stage current at that moment.
    m_taseredTimeline = CurrentStageTazerEndTimeline();
    Engine::TimelinePlayer* timeline = m_taseredTimeline.Get();
    ObjectStateCopy* copier = m_objectStateCopy.Get();
    Engine::GameObject* copy = copier ? copier->copiedObject() : nullptr;
    if (!timeline) {
        const std::string animation =
            m_animClip.empty() ? std::string(ANIM_CHARACTER_ELETTRICUTED) : m_animClip.name;
        if (ZBCore::UI::UIAnimator* animator = m_animator.Get()) {
            if (m_disableRootMotion) {
                if (Engine::Animator* engine = animator->GetAnimator())
                    engine->SetApplyRootMotion(false);
            }
            animator->PlayAnimation(animation);
        }
        if (Engine::GameObject* particles = m_particlesObj.Get()) particles->SetActive(true);
        // False tells TaserCop to leave its weapon copy showing.
        return false;
    }
    // The timeline animates the character itself: it takes over where the copy stands.
    Engine::GameObject* source = copier ? copier->objectToCopy() : nullptr;
    // The source has not followed the copy since it was hidden, so it is moved before the timeline
    // starts.
    if (copy && source)
        source->transform().SetPositionAndRotation(copy->transform().position(),
                                                   copy->transform().rotation());
    timeline->Play();
    if (copy) copy->SetActive(false);
    return true;
}

bool PickupDriver::HasTaserTimeline() const {
    return static_cast<bool>(m_taseredTimeline.Get());
}

float PickupDriver::TimelineDuration() const {
    const Engine::TimelinePlayer* timeline = m_taseredTimeline.Get();
    return timeline ? static_cast<float>(timeline->duration()) : 0.0f;
}
