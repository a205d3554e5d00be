/*
 * Binds part of PrefabPainter's fields to string names for the component registry. The layer
 * masks, enum choices, rotation settings and option flags are not bound here.
 */
#include "game/tools/EditorData.h"

#include "platform/engine/ComponentRegistry.h"

void PrefabPainter::RegisterType() {
    // Each string stands apart from its member: renaming a member leaves the registered name as it
    // was.
    Engine::ComponentRegistry::Register<PrefabPainter>(TYPE_NAME)
        .Field("prefabToSpawn", &PrefabPainter::prefabToSpawn)
        .Field("randomWeights", &PrefabPainter::randomWeights)
        .Field("spawnParent", &PrefabPainter::spawnParent)
        .Field("snapYToSurface", &PrefabPainter::snapYToSurface)
        .Field("spawnTime", &PrefabPainter::spawnTime)
        .Field("maxSpawnAttempts", &PrefabPainter::maxSpawnAttempts)
        .Field("allowOverlap", &PrefabPainter::allowOverlap)
        .Field("spawnOffset", &PrefabPainter::spawnOffset)
        .Field("handleColour", &PrefabPainter::handleColour)
        .Field("maxIterations", &PrefabPainter::maxIterations)
        .Field("size", &PrefabPainter::size)
        .Field("density", &PrefabPainter::density);
}
