/*
 * Shows cosmetics from the CosmeticManager singleton on a button and equips the next one on a
 * press. The manager decides what is equipped and what comes next; the button keeps the item it
 * last took as active, which supplies the label, while Refresh asks the manager again for the icon
 * and the count.
 */
#include "gameplay/rewards/CosmeticButton.h"

#include "core/Zembra.h"
#include "gameplay/rewards/CosmeticManager.h"

#include <fmt/format.h>

namespace ZBGameplay {

void CosmeticButton::OnFirstFrame() {
    CosmeticManager* manager = CosmeticManager::Instance();
    if (!manager) return;
    // Set before Refresh, which reads the label's text from it.
    m_activeCosmeticData = manager->GetEquippedCosmetic();
    Refresh();
    gameObject().SetActive(manager->NumberOfUnlocks() > MIN_NUM_UNLOCKS);
}

void CosmeticButton::Refresh() {
    CosmeticManager* manager = CosmeticManager::Instance();
    if (!manager) return;
    const CosmeticDataPtr shown =
        m_displayNextItem ? manager->GetCosmeticFromClientID(manager->GetNextCosmeticID())
                          : manager->GetEquippedCosmetic();
    if (Engine::UI::Image* icon = m_cosmeticIcon.Get(); icon && shown)
        icon->SetSprite(shown->buttonImage ? shown->buttonImage : shown->displayImage);
    if (Engine::UI::Text* label = m_cosmeticLabel.Get(); label && m_activeCosmeticData)
        label->SetText(Zembra::GetLocalisedText(m_activeCosmeticData->localKey));
    // NumberOfCosmetics is one less than the list's size, hence the + 1: ten listed items show a
    // total of 10.
    if (Engine::UI::Text* counter = m_unlockNumDisplay.Get())
        counter->SetText(
            fmt::format("{}/{}", manager->NumberOfUnlocks(), manager->NumberOfCosmetics() + 1));
}

void CosmeticButton::OnCosmticButtonPressed() {
    CosmeticManager* manager = CosmeticManager::Instance();
    if (!manager) return;
    m_activeCosmeticData = manager->GetCosmeticFromClientID(manager->GetNextCosmeticID());
    // Equipping comes before Refresh because the next item is worked out from the equipped one.
    if (m_activeCosmeticData) manager->EquipCosmetic(m_activeCosmeticData->clientID);
    Refresh();
}

}  // namespace ZBGameplay
