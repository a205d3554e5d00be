#pragma once

#include "game/flow/ProjectCosmeticData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Material;
}  // namespace Engine

// One cosmetic part of an officer body (a cap, a jacket, the bare uniform):
// shown for the cosmetics its list names, with the extra objects that go
// with it, and drawn in the skin material of the saved skin tone through the
// part's SkinnedMeshRenderer.
//
// Life cycle: OnCreate subscribes to SkinToneChangedEvent (the skin is
// updated); each OnEnable matches its object's active state to the last
// CheckEnable and updates the skin; OnDestroy unsubscribes. Main thread only.
class CosmeticItem : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CosmeticItem";
    static void RegisterType();

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Shown exactly when some entry of the list has this client id.
    void CheckEnable(const std::string& clientID);
    // Hidden, whatever the last CheckEnable said.
    void ForceCosmeticsOff();
    // The skin of the saved tone; a tone past the list falls back to DEFAULT_SKIN.
    void UpdateSkin();

    bool cosmeticEnabled() const { return m_cosmeticEnabled; }
    std::int32_t DEFAULT_SKIN = 0;

protected:
    template <class T>
    static auto& RegisterFields(T& registration) {
        return registration.Field("DEFAULT_SKIN", &CosmeticItem::DEFAULT_SKIN)
            .Field("m_clientIds", &CosmeticItem::m_clientIds)
            .Field("m_skins", &CosmeticItem::m_skins)
            .Field("m_extraCosmetics", &CosmeticItem::m_extraCosmetics);
    }
    void SetShown(bool shown);

    std::vector<ProjectCosmeticData> m_clientIds;
    std::vector<Engine::MaterialSlot> m_skins;
    std::vector<Engine::Ref<Engine::GameObject>> m_extraCosmetics;
    bool m_cosmeticEnabled = false;

private:
    void GameplayEvents_SkinToneChangedEvent();
};
