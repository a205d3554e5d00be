/*
 * Plain data for editor tooling: a component holding the painter's settings with their defaults,
 * empty marker types, and two components that carry nothing but a type name. No logic here reads
 * the values or checks them against each other, so whoever uses them must handle odd combinations.
 */
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// Data the editor tooling reads; nothing in the game acts on it.

// The settings of the scene-painting tool that scatters templates over
// surfaces.
class PrefabPainter final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PrefabPainter";
    static void RegisterType();

    // Values are written out in these enums, so reordering the entries does not change the numbers
    // behind them.
    enum class HandleType : int { CIRCLE = 0, CUBE = 1, SPHERE = 2 };
    enum class SpawnOrigin : int { CENTRE = 0, BOTTOM = 1 };
    enum class RotationDirection : int {
        UP = 0,
        DOWN = 1,
        FORWARD = 2,
        BACK = 3,
        RIGHT = 4,
        LEFT = 5
    };

    // All 32 bits set, so a mask test passes for every layer.
    static constexpr std::uint32_t ALL_LAYERS = ~0u;

    std::vector<Engine::TemplateRef> prefabToSpawn;
    // A list separate from prefabToSpawn; nothing here keeps the two the same length.
    std::vector<float> randomWeights;
    Engine::Ref<Engine::GameObject> spawnParent;
    // This mask and the next start with every layer included; clearing a bit leaves that layer
    // out.
    std::uint32_t mask = ALL_LAYERS;
    std::uint32_t layersToCheckContact = ALL_LAYERS;
    bool snapYToSurface = false;
    float spawnTime = 0.1f;
    std::int32_t maxSpawnAttempts = 10;
    bool allowOverlap = false;
    bool rotateAlignToSurface = false;
    bool noContact = false;
    Engine::Vector3 spawnOffset;
    // Opaque red.
    Engine::Color handleColour{1.0f, 0.0f, 0.0f, 1.0f};
    HandleType handleType = HandleType::CIRCLE;
    SpawnOrigin spawnOrigin = SpawnOrigin::CENTRE;
    RotationDirection rotationDirection = RotationDirection::UP;
    bool spawnOnEdge = false;
    bool physicsOptions = false;
    bool contactOptions = false;
    // This flag and spawnOptions are the only ones of the option group that start on.
    bool editorOptions = true;
    bool spawnOptions = true;
    bool rotationOptions = false;
    bool info = false;
    std::int32_t maxIterations = 50;
    float size = 1.0f;
    float sizeIncrease = 0.1f;
    float density = 1.0f;
    // Independent of the three axis flags below: setting one does not set another.
    bool randomRotEnabled = false;
    bool randomRotX = false;
    bool randomRotY = false;
    bool randomRotZ = false;
    Engine::Vector2 randomRotationX;
    Engine::Vector2 randomRotationY;
    Engine::Vector2 randomRotationZ;
    // Refs to scene objects, which can be destroyed while still listed, so check each before use.
    std::vector<Engine::Ref<Engine::GameObject>> spawnedChildren;
};

// Inspector markers of fields.
struct ReadOnlyAttribute {};
struct AutohookAttribute {};
struct ButtonAttribute {
    ButtonAttribute() = default;
    // Explicit, so a plain string never turns into a marker unasked.
    explicit ButtonAttribute(std::string name) : buttonName(std::move(name)) {}
    std::string buttonName;  // empty: the method's own name
};

// Editor-only components with nothing to do at run time.
class AutomatedLightingHelper final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "AutomatedLightingHelper";
};

class CrashlyticsTester final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CrashlyticsTester";
};
