#pragma once

#include "platform/engine/Component.h"

// Debug helpers of the game's scenes, not on the road of a level.

// Fails the current police scene when Space is pressed.
class DebugGameplayResetter final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "DebugGameplayResetter";

    void OnUpdate() override;
};

// Shows where its object stands along the current chase's track: the
// nearest point's spline parameter and that distance along the track.
class DebugSplinePosition final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "DebugSplinePosition";
    static void RegisterType();

    void OnUpdate() override;

    float m_splineTF = 0.0f;
    float m_trackPos = 0.0f;
};
