#pragma once

#include "platform/engine/AnimationCurve.h"

#include <optional>

// The game's packaged tuning (data asset under "Config"): the helicopter's
// flight curves, the pull-over distances, the traffic's hold-still delay and
// the chase-skip and dispatch timings. Loaded on first use; the first asset
// found is kept.
//
// Readers use Current(): the asset, or the fields' defaults when there is
// none (logged once), so a missing asset never stops the chase.
struct GameplayConfig {
    static constexpr const char* TYPE_NAME = "GameplayConfig";
    static constexpr const char* FOLDER = "Config/";
    static void RegisterType();

    Engine::AnimationCurve heightCurve;  // height gained, by fraction of the distance flown
    Engine::AnimationCurve speedCurve;   // flight speed, by fraction of the distance flown
    float minPullOverDistance = 30.0f;
    float maxPullOverDistance = 30.0f;
    float aiMoveDuration = 3.0f;                // seconds
    float SkipDrivingAutoDriveDuration = 2.0f;  // seconds
    float dispatchDisplayDuration = 6.0f;       // seconds
    float dispatchSkipDrivingDisplayDuration = 3.0f;

    // The asset, loaded on first use; null when "Config" holds none.
    static const GameplayConfig* Instance();
    static void SetInstance(std::optional<GameplayConfig> config);
    // The asset, or the defaults without one.
    static const GameplayConfig& Current();
    // Forgets the asset; the next use loads again (tests).
    static void Reset();
};
