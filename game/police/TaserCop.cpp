/*
 * Runs the player's side of taser mode, from drawing the weapon to ending the level. Activation
 * hangs this object on the camera and makes the weapon copy whose animator the later steps use.
 * Each fired event casts from the camera: a miss can be tried again, while the first hit on a
 * PickupDriver locks m_hitTarget, starts the haptics and completes the level, at once or after the
 * target's timeline.
 */
#include "game/police/TaserCop.h"

#include "core/UI/UIAnimator.h"
#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/police/LevelRoot.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/PickupDriver.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/device/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"

namespace {
constexpr const char* LOG = "police";
}

void TaserCop::RegisterType() {
    Engine::ComponentRegistry::Register<TaserCop>(TYPE_NAME)
        .Field("m_objectStateCopy", &TaserCop::m_objectStateCopy)
        .Field("m_mainCamera", &TaserCop::m_mainCamera)
        .Field("m_shootClip", &TaserCop::m_shootClip)
        .Field("m_drawWeaponClip", &TaserCop::m_drawWeaponClip)
        .Field("m_disableRootMotion", &TaserCop::m_disableRootMotion);
}

void TaserCop::SetObjectStateCopy(ObjectStateCopy* copy) {
    m_objectStateCopy = copy;
}

void TaserCop::OnCreate() {
    WorkOutAnimationNames();
    GameplayEvents::TaserActivatedEvent.Subscribe(this,
                                                  &TaserCop::GameplayEvents_TaserActivatedEvent);
    GameplayEvents::TaserFiredEvent.Subscribe(this, &TaserCop::GameplayEvents_TaserFiredEvent);
}

void TaserCop::OnDestroy() {
    GameplayEvents::TaserActivatedEvent.Unsubscribe(this,
                                                    &TaserCop::GameplayEvents_TaserActivatedEvent);
    GameplayEvents::TaserFiredEvent.Unsubscribe(this, &TaserCop::GameplayEvents_TaserFiredEvent);
}

// The object is kept, not the transform, because activation needs its Camera component as well.
void TaserCop::SetMainCamera(Engine::Transform* camera) {
    m_mainCamera = camera ? &camera->gameObject() : nullptr;
}

void TaserCop::SetClips(Engine::AnimationClip shoot, Engine::AnimationClip drawWeapon) {
    m_shootClip = std::move(shoot);
    m_drawWeaponClip = std::move(drawWeapon);
    // The names are derived from the clips, so clips set after OnCreate need them worked out
    // again.
    WorkOutAnimationNames();
}

void TaserCop::WorkOutAnimationNames() {
    // A missing draw clip falls back to a default name, but a missing shoot clip leaves the name
    // empty, which turns the shoot animation off.
    m_drawWeaponAnim =
        m_drawWeaponClip.empty() ? ANIM_HUMANOIDCHARACTER_DRAWWEAPONTOP : m_drawWeaponClip.name;
    m_shootWeaponAnim = m_shootClip.empty() ? std::string() : m_shootClip.name;
}

void TaserCop::GameplayEvents_TaserActivatedEvent() {
    Engine::GameObject* camera = m_mainCamera.Get();
    if (camera) {
        transform().SetParent(&camera->transform());
        // Clearing the local placement after the parent change puts this object exactly at the
        // camera, and it then turns with the player's aim.
        transform().SetLocalPositionAndRotation(Engine::Vector3::zero(),
                                                Engine::Quaternion::identity());
        transform().SetLocalScale(Engine::Vector3::one());
        m_cam = camera->GetComponent<Engine::Camera>();
    } else {
        Platform::Log::Warning(LOG, "TaserCop on '{}' has no camera to hang on", name());
    }
    ObjectStateCopy* copier = m_objectStateCopy.Get();
    if (copier) {
        copier->CopyObject();
        Engine::GameObject* copy = copier->copiedObject();
        if (copy) copy->SetActive(true);
        m_animator = copy ? copy->GetComponentInChildren<ZBCore::UI::UIAnimator>(true) : nullptr;
    } else {
        Platform::Log::Warning(LOG, "TaserCop on '{}' has no weapon to copy", name());
    }
    if (ZBCore::UI::UIAnimator* animator = m_animator.Get()) {
        if (m_disableRootMotion) {
            if (Engine::Animator* engine = animator->GetAnimator())
                engine->SetApplyRootMotion(false);
        }
        // With copyAnimation on, CopyObject is the one to pose the copy, and playing the draw
        // animation here would override that pose.
        if (copier && !copier->copyAnimation()) animator->PlayAnimation(m_drawWeaponAnim);
    }
    m_taserEnabled = true;
}

void TaserCop::GameplayEvents_TaserFiredEvent() {
    // The camera component's view, or the camera object's when it has none.
    const Engine::Transform* view = m_cam          ? &m_cam->transform()
                                    : m_mainCamera ? &m_mainCamera->transform()
                                                   : nullptr;
    if (!view) {
        Platform::Log::Warning(LOG, "TaserCop on '{}' fired without a camera", name());
        return;
    }
    Engine::RaycastHit hit;
    ZBCore::UI::UIAnimator* animator = m_animator.Get();
    if (!CastFrom(*view, hit)) {
        if (animator && !m_shootWeaponAnim.empty()) {
            // The callback may run after this object is gone, so it holds a Ref and checks it
            // instead of capturing `this`.
            Engine::Ref<TaserCop> self(this);
            animator->PlayAnimation(m_shootWeaponAnim, [self] {
                TaserCop* cop = self.Get();
                if (ZBCore::UI::UIAnimator* a = cop ? cop->m_animator.Get() : nullptr)
                    a->PlayAnimation(cop->m_drawWeaponAnim, {}, 0.0f, false, CROSS_FADE);
            });
        }
        return;
    }
    PickupDriver* target = hit.collider ? hit.collider->GetComponent<PickupDriver>() : nullptr;
    // A collider on the target layer without a PickupDriver ends the shot here, with no shoot
    // animation.
    if (!target) return;
    if (animator && !m_shootWeaponAnim.empty())
        animator->PlayAnimation(m_shootWeaponAnim, {}, 0.0f, false, CROSS_FADE);
    // Later shots at the target still play the shoot animation, but only the first goes on to Hit,
    // so the event and the level's end are not repeated.
    if (m_hitTarget) return;
    m_hitTarget = true;
    Hit(*target);
}

bool TaserCop::CastFrom(const Engine::Transform& view, Engine::RaycastHit& hit) {
    const std::uint32_t mask = Engine::LayerMask::GetMask({Layers::TASER_TARGET});
    // A sphere is swept instead of a thin ray, so a shot slightly off still counts. The mask
    // leaves only the taser target layer, so scenery on other layers does not block it.
    return Engine::Physics::SphereCast(view.position(), CAST_RADIUS, view.forward(), hit,
                                       CAST_DISTANCE, mask);
}

// Uses the same cast as a shot, so it reports the target that firing from this view would find, or
// null when there is none.
PickupDriver* TaserCop::TargetInSight(const Engine::Transform& view) {
    Engine::RaycastHit hit;
    if (!CastFrom(view, hit) || !hit.collider) return nullptr;
    return hit.collider->GetComponent<PickupDriver>();
}

void TaserCop::Hit(PickupDriver& target) {
    GameplayEvents::SendTaserHitTargetEvent();
    // True means the stage's timeline has taken over the scene, so the weapon copy is hidden as
    // the target's copy was.
    if (target.TaserHit()) {
        if (Engine::GameObject* copy =
                m_objectStateCopy ? m_objectStateCopy->copiedObject() : nullptr)
            copy->SetActive(false);
    }
    m_doHitTargetHaptics = true;
    // The timer starts full so that the first burst does not wait an interval: an update of 0.02 s
    // takes it just past HAPTICS_FREQUENCY, and the burst fires.
    m_hapticsTimer = HAPTICS_FREQUENCY;
    // Must follow TaserHit, which looks the timeline up. The wait lasts the timeline's length, so
    // it plays out before the level-complete step.
    if (target.HasTaserTimeline()) {
        StartRoutine(ZBGameplay::CoroutineUtils::Delay(target.TimelineDuration(), &CompleteLevel));
    } else {
        CompleteLevel();
    }
}

void TaserCop::CompleteLevel() {
    // The root is looked up when this runs, which may be a whole timeline after the hit, so a
    // scene gone by then only logs a warning.
    if (LevelRoot* root = LevelRoot::Instance()) {
        root->CompleteLevel();
    } else {
        Platform::Log::Warning(LOG, "the taser hit with no police scene to complete");
    }
}

void TaserCop::OnUpdate() {
    if (!m_doHitTargetHaptics) return;
    m_hapticsTimer += Engine::Time::deltaTime();
    if (m_hapticsTimer <= HAPTICS_FREQUENCY) return;
    // Subtracting the interval instead of clearing the timer keeps the overshoot, so the bursts
    // hold their average pace. At most one burst fires per update, and a long frame's surplus is
    // left for the next ones.
    m_hapticsTimer -= HAPTICS_FREQUENCY;
    Zembra::TriggerHapticsBurst(HIT_BURST_PULSES, HIT_BURST_SPACING,
                                ZBHaptics::HapticsManager::HEAVY, false);
    m_hapticsCounter += 1.0f;
    // Ends the series after the set number of bursts; OnUpdate then returns at its first test.
    if (m_hapticsCounter >= ON_HIT_HAPTICS_COUNT) m_doHitTargetHaptics = false;
}
