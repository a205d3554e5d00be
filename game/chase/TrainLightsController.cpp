/*
 * Counts train carriages in and out of a crossing's trigger and switches the light animators to
 * match. A contact is first checked for being a carriage, then goes through TrainEntered or
 * TrainExited, which can also be called directly; both use PlayLights. The count alone decides
 * what LightsOn answers.
 */
#include "game/chase/TrainLightsController.h"

#include "core/UI/UIAnimator.h"
#include "game/chase/CarAI.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"

namespace {

// The collider may belong to a child object, so the CarAI is looked for up the hierarchy.
// TrainSpawner marks its carriages with this type.
bool IsCarriage(const Engine::Collider& other) {
    const CarAI* car = other.GetComponentInParent<CarAI>();
    return car && car->VehicleType() == Car::CarType::TRAIN;
}

}  // namespace

void TrainLightsController::RegisterType() {
    Engine::ComponentRegistry::Register<TrainLightsController>(TYPE_NAME)
        .Field("m_lightAnimatorsList", &TrainLightsController::m_lightAnimatorsList)
        .Field("m_trackDir", &TrainLightsController::m_trackDir);
}

Engine::Vector3 TrainLightsController::TrackRight(TrackDirection direction) {
    switch (direction) {
        case TrackDirection::X:
            return {0.0f, 0.0f, -1.0f};
        case TrackDirection::Z:
            return {-1.0f, 0.0f, 0.0f};
        case TrackDirection::NONE:
            break;
    }
    return Engine::Vector3::zero();
}

void TrainLightsController::OnTriggerEnter(Engine::Collider& other) {
    if (IsCarriage(other)) TrainEntered();
}

void TrainLightsController::OnTriggerExit(Engine::Collider& other) {
    if (IsCarriage(other)) TrainExited();
}

void TrainLightsController::TrainEntered() {
    ++m_carriagesCrossingCount;
    PlayLights(ANIM_CROSSINGLIGHTS);
}

void TrainLightsController::TrainExited() {
    // An exit whose entry was never seen (a carriage placed inside) must not
    // leave the count below 0, where no later exit turns the lights off.
    if (m_carriagesCrossingCount <= 0) return;
    // With two overlapping carriages the count runs 1, 2, 1, 0, and only the step to 0 turns the
    // lights to idle.
    if (--m_carriagesCrossingCount == 0) PlayLights(ANIM_CROSSINGLIGHTSIDLE);
}

void TrainLightsController::PlayLights(const char* state) {
    for (const auto& ref : m_lightAnimatorsList) {
        ZBCore::UI::UIAnimator* animator = ref.Get();
        // Every carriage that enters asks for the same state; skipping animators already in it
        // keeps the second carriage from restarting the lights.
        if (!animator || animator->GetCurrentAnim() == state) continue;
        animator->PlayAnimation(state, {}, 0.0f, false, LIGHTS_CROSS_FADE);
    }
}
