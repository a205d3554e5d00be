#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace ZBCore::UI {
class UIAnimator;
}

// Which world axis a crossing's railway runs along.
enum class TrackDirection { NONE = 0, X = 1, Z = 2 };

// The lights of a level crossing: on while any train carriage is inside its
// trigger, and the answer approaching cars read before they stop for it
// (CarAI's "StopArea" contact). Carriages are counted in and out; the count
// never goes below 0, so an exit it never saw enter cannot stick the lights.
class TrainLightsController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TrainLightsController";
    static void RegisterType();

    static constexpr const char* ANIM_CROSSINGLIGHTS = "CrossingLights";
    static constexpr const char* ANIM_CROSSINGLIGHTSIDLE = "CrossingLightsIdle";
    static constexpr float LIGHTS_CROSS_FADE = 0.1f;

    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    TrackDirection TrackDir() const { return m_trackDir; }
    void SetTrackDir(TrackDirection direction) { m_trackDir = direction; }
    bool LightsOn() const { return m_carriagesCrossingCount > 0; }
    int32_t CarriagesCrossing() const { return m_carriagesCrossingCount; }
    // A carriage in or out, without the contact's checks.
    void TrainEntered();
    void TrainExited();

    // The side of the road a car stands on is read along this vector:
    // X tracks (0, 0, −1), Z tracks (−1, 0, 0), NONE zero.
    static Engine::Vector3 TrackRight(TrackDirection direction);

private:
    void PlayLights(const char* state);

    std::vector<Engine::Ref<ZBCore::UI::UIAnimator>> m_lightAnimatorsList;
    TrackDirection m_trackDir = TrackDirection::NONE;
    int32_t m_carriagesCrossingCount = 0;
};

template <>
struct Engine::EnumNames<TrackDirection> {
    static constexpr EnumName<TrackDirection> NAMES[] = {
        {"NONE", TrackDirection::NONE}, {"X", TrackDirection::X}, {"Z", TrackDirection::Z}};
};
