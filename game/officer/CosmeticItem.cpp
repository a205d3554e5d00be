/*
 * Shows or hides one part by matching the equipped client id against its list, and keeps its
 * material in step with the saved skin tone. CheckEnable stores the result in m_cosmeticEnabled
 * and applies it; OnEnable applies it again, so a part activated from outside hides itself if it
 * did not match.
 */
#include "game/officer/CosmeticItem.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/UIFieldCodecs.h"

#include <algorithm>

void CosmeticItem::RegisterType() {
    auto registration = Engine::ComponentRegistry::Register<CosmeticItem>(TYPE_NAME);
    RegisterFields(registration);
}

void CosmeticItem::OnCreate() {
    GameplayEvents::SkinToneChangedEvent.Subscribe(
        this, &CosmeticItem::GameplayEvents_SkinToneChangedEvent);
}

void CosmeticItem::OnDestroy() {
    GameplayEvents::SkinToneChangedEvent.Unsubscribe(
        this, &CosmeticItem::GameplayEvents_SkinToneChangedEvent);
}

void CosmeticItem::OnEnable() {
    SetShown(m_cosmeticEnabled);
    UpdateSkin();
}

void CosmeticItem::GameplayEvents_SkinToneChangedEvent() {
    UpdateSkin();
}

void CosmeticItem::SetShown(bool shown) {
    if (gameObject().activeSelf() != shown) gameObject().SetActive(shown);
    for (const Engine::Ref<Engine::GameObject>& extra : m_extraCosmetics)
        if (Engine::GameObject* object = extra.Get()) object->SetActive(shown);
}

void CosmeticItem::CheckEnable(const std::string& clientID) {
    // Set the flag before SetShown: activating the object can run OnEnable, which shows or hides
    // by this flag.
    m_cosmeticEnabled = std::any_of(
        m_clientIds.begin(), m_clientIds.end(),
        [&clientID](const ProjectCosmeticData& item) { return item.clientID == clientID; });
    SetShown(m_cosmeticEnabled);
}

void CosmeticItem::ForceCosmeticsOff() {
    // m_cosmeticEnabled is left as it was, so a later OnEnable still goes by the last CheckEnable.
    SetShown(false);
}

void CosmeticItem::UpdateSkin() {
    if (m_skins.empty()) return;
    std::int32_t index = Zembra::GetInt(BucketGameplay::SKIN_TONE, 0);
    // With three skins a saved tone of 5 is out of range, and DEFAULT_SKIN is used instead.
    if (index < 0 || static_cast<std::size_t>(index) >= m_skins.size()) index = DEFAULT_SKIN;
    // DEFAULT_SKIN is a registered field, so it can be out of range too; the material then stays
    // unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= m_skins.size()) return;
    Engine::Material* skin = m_skins[static_cast<std::size_t>(index)].shared.Get();
    if (!skin) return;
    if (auto* renderer = GetComponentInChildren<Engine::SkinnedMeshRenderer>(true))
        renderer->SetSharedMaterial(skin);
}
