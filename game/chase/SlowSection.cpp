/*
 * Keeps one flag in step with the player's collider: entering the trigger sets it, leaving clears
 * it, and colliders with other tags change nothing.
 */
#include "game/chase/SlowSection.h"

#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"

void SlowSection::RegisterType() {
    Engine::ComponentRegistry::Register<SlowSection>(TYPE_NAME);
}

void SlowSection::OnTriggerEnter(Engine::Collider& other) {
    if (other.CompareTag(PLAYER_TAG)) m_containsPlayer = true;
}

void SlowSection::OnTriggerExit(Engine::Collider& other) {
    if (other.CompareTag(PLAYER_TAG)) m_containsPlayer = false;
}
