#pragma once

#include "platform/engine/FieldCodec.h"

// How the driving camera frames the road in one camera mode: where along the
// lane it looks, how far back and high it sits, how freely it may swing off
// the road's direction and how fast its elevation follows the slope. The
// driving camera holds one entry per mode (scene data).
struct CameraParams {
    static constexpr const char* TYPE_NAME = "CameraParams";
    static void RegisterType();

    float m_lookAtOffset = 0.0f;                 // track distance from the car to the look-at point
    float m_lookAtHeight = 6.25f;                // height of the look points above the lane
    float m_lookAheadOffset = 200.0f;            // track distance from look-at to look-ahead point
    float m_cameraHeight = 1.0f;                 // factor on the vertical part of the offset
    float m_fullDistanceFromTarget = 30.0f;      // length of the offset
    float m_angleRange = 0.0f;                   // radians the camera may swing off the road
    float m_limitDamp = 0.1f;                    // smooth time of that swing limit, seconds
    float m_elevationLimitDamp = 0.08f;          // smooth time of the elevation, seconds
    float m_defaultElevationAngle = 0.2f;        // radians; lowest elevation but inside the car
    float m_minElevationAngleAboveTrack = 0.1f;  // radians above the road's slope
};

template <>
struct Engine::FieldCodec<CameraParams> : Engine::DataFieldCodec<CameraParams> {};
