/*
 * Gathers the registration of officer selection's components in one call, with each type
 * describing its own fields and methods. It has to run before a scene or template that names these
 * types is loaded. A new component here needs its own RegisterType call added to this list.
 */
#include "game/officer/OfficerTypes.h"

#include "game/officer/CharacterSelectController.h"
#include "game/officer/CharacterSelectCosmeticItem.h"
#include "game/officer/CharacterSelectManager.h"
#include "game/officer/CharacterSelectScreen.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "game/officer/CosmeticImageAssigner.h"
#include "game/officer/CosmeticItem.h"
#include "game/officer/HomeScreenOfficer.h"
#include "game/officer/PoliceOfficer.h"
#include "game/officer/PoliceOfficerCosmetics.h"

void RegisterOfficerTypes() {
    CharacterSelectManager::RegisterType();
    CharacterSelectController::RegisterType();
    CharacterSelectScreen::RegisterType();
    CharacterSelectionOfficer::RegisterType();
    PoliceOfficer::RegisterType();
    PoliceOfficerCosmetics::RegisterType();
    CosmeticItem::RegisterType();
    CharacterSelectCosmeticItem::RegisterType();
    CosmeticImageAssigner::RegisterType();
    HomeScreenOfficer::RegisterType();
}
