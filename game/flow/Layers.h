#pragma once

// The engine's physics layer names the game uses; the chase casts against
// CAR and the taser shot against TASER_TARGET. The game gives the engine's
// layer table these names (Engine::LayerMask), by their layer numbers below.
struct Layers {
    static constexpr const char* DEFAULT = "Default";
    static constexpr const char* TRANSPARENT_FX = "TransparentFX";
    static constexpr const char* IGNORE_RAYCAST = "Ignore Raycast";
    static constexpr const char* WATER = "Water";
    static constexpr const char* UI = "UI";
    static constexpr const char* POST_PROCESSING = "PostProcessing";
    static constexpr const char* CAR = "Car";
    static constexpr const char* TASER_TARGET = "TaserTarget";
    static constexpr const char* BUILDINGS = "Buildings";

    // The game's own layers (the engine's built-in ones are 0 to 5).
    static constexpr int POST_PROCESSING_LAYER = 8;
    static constexpr int CAR_LAYER = 9;
    static constexpr int TASER_TARGET_LAYER = 10;
    static constexpr int BUILDINGS_LAYER = 11;

    // Names the game's layers in the engine's table.
    static void RegisterLayerNames();
};
