/*
 * Writes the pictures of the saved officer choice straight into the cosmetic data items, once on
 * the first frame and again at each confirmation. Each run starts from the first item and
 * overwrites what the last run assigned, so a changed choice replaces the earlier pictures.
 */
#include "game/officer/CosmeticImageAssigner.h"

#include "game/flow/GameplayEvents.h"
#include "game/officer/CharacterSelectManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFieldCodecs.h"

void CosmeticImageAssigner::RegisterType() {
    Engine::ComponentRegistry::Register<CosmeticImageAssigner>(TYPE_NAME)
        .Field("m_femaleImages", &CosmeticImageAssigner::m_femaleImages)
        .Field("m_maleImages", &CosmeticImageAssigner::m_maleImages)
        .Field("m_maleVIP", &CosmeticImageAssigner::m_maleVIP)
        .Field("m_femaleVIP", &CosmeticImageAssigner::m_femaleVIP)
        .Field("m_cosmetic", &CosmeticImageAssigner::m_cosmetic);
}

void CosmeticImageAssigner::OnCreate() {
    GameplayEvents::CharacterSelectConfirmed.Subscribe(
        this, &CosmeticImageAssigner::GameplayEvents_CharacterSelectConfirmed);
}

void CosmeticImageAssigner::OnDestroy() {
    GameplayEvents::CharacterSelectConfirmed.Unsubscribe(
        this, &CosmeticImageAssigner::GameplayEvents_CharacterSelectConfirmed);
}

void CosmeticImageAssigner::OnFirstFrame() {
    Configure();
}

void CosmeticImageAssigner::GameplayEvents_CharacterSelectConfirmed(
    CharacterSelectionOfficer::OfficerType, bool) {
    // The event's type is not used: Configure reads the saved choice, so the sender must save
    // before it sends.
    Configure();
}

void CosmeticImageAssigner::Configure() {
    const bool male = CharacterSelectManager::IsMale();
    const std::vector<Engine::UI::SpritePtr>& images = male ? m_maleImages : m_femaleImages;
    const Engine::UI::SpritePtr& vip = male ? m_maleVIP : m_femaleVIP;
    std::size_t image = 0;
    for (const ProjectCosmeticDataPtr& item : m_cosmetic) {
        // Tested before the VIP branch, so an empty picture list changes nothing, VIP items
        // included.
        if (image >= images.size()) break;
        // An empty entry uses up no picture.
        if (!item) continue;
        if (item->vip) {
            item->icon = vip;
            item->displayImage = vip;
        } else {
            item->icon = images[image];
            item->displayImage = images[image];
            // Only ordinary items advance: pictures a, b and items x, VIP, y, z give x a and y b,
            // then the loop stops at z.
            ++image;
        }
    }
}
