/*
 * Refreshes an officer part's skin each time the part is enabled.
 */
#include "game/officer/CharacterSelectCosmeticItem.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/ui/UIFieldCodecs.h"

void CharacterSelectCosmeticItem::RegisterType() {
    auto registration = Engine::ComponentRegistry::Register<CharacterSelectCosmeticItem>(TYPE_NAME);
    RegisterFields(registration);
}

// The base class's OnEnable is deliberately not called here.
void CharacterSelectCosmeticItem::OnEnable() {
    UpdateSkin();
}
