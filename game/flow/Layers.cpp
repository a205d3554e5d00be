/*
 * Gives the engine's layer table the names of layers 8 to 11, leaving the built-in layers alone.
 */
#include "game/flow/Layers.h"

#include "platform/engine/LayerMask.h"

void Layers::RegisterLayerNames() {
    Engine::LayerMask::SetLayerName(POST_PROCESSING_LAYER, POST_PROCESSING);
    Engine::LayerMask::SetLayerName(CAR_LAYER, CAR);
    Engine::LayerMask::SetLayerName(TASER_TARGET_LAYER, TASER_TARGET);
    Engine::LayerMask::SetLayerName(BUILDINGS_LAYER, BUILDINGS);
}
