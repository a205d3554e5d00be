#pragma once

#include "platform/anim/Timeline.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace Engine {
class Camera;
class Transform;
struct RaycastHit;
}  // namespace Engine
namespace ZBCore::UI {
class UIAnimator;
}
class ObjectStateCopy;
class PickupDriver;

// The first-person taser in taser mode: it hangs a live copy of the arms
// and weapon on the camera, and each press of the shoot button casts a thin
// sphere along the camera's view against the "TaserTarget" layer. A miss
// plays the shoot animation and lets the player try again; the first hit on
// the target electrocutes it, gives three heavy haptic bursts 0.5 s apart
// and completes the level (after the target's taser-end timeline, when it
// has one). Later shots are still cast and animated but hit nothing more.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   works out the animation names and hears TaserActivatedEvent
//              and TaserFiredEvent;
//   OnUpdate   the hit's haptic bursts;
//   OnDestroy  stops hearing them.
class TaserCop final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TaserCop";
    static void RegisterType();

    static constexpr float CAST_RADIUS = 0.1f;
    static constexpr float CAST_DISTANCE = 100.0f;
    static constexpr float ON_HIT_HAPTICS_COUNT = 3.0f;
    static constexpr float HAPTICS_FREQUENCY = 0.5f;  // seconds between bursts
    static constexpr const char* ANIM_HUMANOIDCHARACTER_DRAWWEAPONTOP =
        "HumanoidCharacter-DrawWeaponTop";
    static constexpr float CROSS_FADE = 0.1f;
    static constexpr int HIT_BURST_PULSES = 15;
    static constexpr float HIT_BURST_SPACING = 0.1f;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void GameplayEvents_TaserActivatedEvent();
    void GameplayEvents_TaserFiredEvent();

    // The one test of "on target", for the shot and for what the reticule
    // shows: a sphere of CAST_RADIUS cast from `view` along its forward
    // direction, up to CAST_DISTANCE, against the "TaserTarget" layer only.
    // True, with `hit` set, when it meets a collider there.
    static bool CastFrom(const Engine::Transform& view, Engine::RaycastHit& hit);
    // The target a shot from `view` hits: the PickupDriver on the collider
    // the cast meets, or null.
    static PickupDriver* TargetInSight(const Engine::Transform& view);

    const std::string& drawWeaponAnim() const { return m_drawWeaponAnim; }
    const std::string& shootWeaponAnim() const { return m_shootWeaponAnim; }
    ZBCore::UI::UIAnimator* animator() const { return m_animator.Get(); }
    bool hitTarget() const { return m_hitTarget; }

    // Scenes set these; tests build them in code (the clips before OnCreate
    // or through SetClips, which works the names out again).
    void SetObjectStateCopy(ObjectStateCopy* copy);
    void SetMainCamera(Engine::Transform* camera);
    void SetClips(Engine::AnimationClip shoot, Engine::AnimationClip drawWeapon);
    void SetDisableRootMotion(bool on) { m_disableRootMotion = on; }

private:
    void WorkOutAnimationNames();
    void Hit(PickupDriver& target);
    static void CompleteLevel();

    Engine::Ref<ObjectStateCopy> m_objectStateCopy;
    Engine::Ref<Engine::GameObject> m_mainCamera;  // the camera's object (its transform)
    Engine::AnimationClip m_shootClip;
    Engine::AnimationClip m_drawWeaponClip;
    bool m_disableRootMotion = false;
    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
    bool m_taserEnabled = false;
    bool m_doHitTargetHaptics = false;
    float m_hapticsTimer = 0.0f;
    float m_hapticsCounter = 0.0f;
    Engine::Ref<Engine::Camera> m_cam;
    std::string m_drawWeaponAnim;
    std::string m_shootWeaponAnim;
    // One hit a scene: every later hit would complete the level again.
    bool m_hitTarget = false;
};
