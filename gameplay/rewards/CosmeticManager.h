#pragma once

#include "core/Utils/MonoSingleton.h"
#include "gameplay/rewards/CosmeticData.h"
#include "gameplay/rewards/UnlockManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace ZBGameplay {

// The cosmetic catalogue (editor-set), ordered by the remote settings'
// cosmetic unlock order, with the player's unlock record: which cosmetic is
// the next to earn, which one is equipped, and cycling the equipped one
// through the unlocked ones. The progress reward and the prize box award
// cosmetics through it.
//
// A missing default cosmetic is logged and the first catalogue item takes
// its place; with an empty catalogue nothing is ever unlocked.
//
// Life cycle: a scene singleton (MonoSingleton):
//   Init          keeps the editor list as the catalogue, subscribes the
//                 ordering to GameSettingsUpdated;
//   OnFirstFrame  the ordering, then the unlock record is configured;
//   destruction   unsubscribes.
// Main thread only.
class CosmeticManager final : public ZBCore::Utils::MonoSingleton<CosmeticManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.CosmeticManager";
    static void RegisterType();

    static constexpr const char* KEY_COSMETIC_UNLOCK_INDEX = "cosmetic_unlock_index";
    static constexpr const char* KEY_PROGRESS = "progress_reward_current_progress";

    void OnFirstFrame() override;

    // Orders the catalogue by the settings (run on the first frame and on
    // every settings update).
    void GameSettingsReceived();

    CosmeticDataPtr GetCosmeticFromClientID(const std::string& clientID) const;
    bool IsClientIDValid(const std::string& clientID) const;
    void UnlockItemWithClientID(const std::string& clientID, bool equip = true);
    void SkipItemWithClientID(const std::string& clientID);
    bool HasUnlockedCosmetic(const std::string& clientID) const;
    bool HasSkippedCosmetic(const std::string& clientID) const;
    void RemoveUnlock(const std::string& clientID);
    void EquipCosmetic(const std::string& clientID);
    std::string GetClientIDOfCurrentCosmetic() const;

    CosmeticDataPtr GetEquippedCosmetic() const;
    // The equipped item's template.
    Engine::TemplateRef GetEquipped() const;
    const std::vector<CosmeticDataPtr>& GetAllCosmetics() const { return m_cosmetics; }
    std::vector<CosmeticDataPtr> GetAllCosmeticsInGame(bool onlyIncludeUnlocked = false) const;
    std::vector<CosmeticDataPtr> GetAllSkippableCosmeticsInGame(
        bool onlyIncludeUnlocked = false) const;
    // An index outside the list means 0; "" when the list is empty.
    std::string ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked = false) const;
    // "" for an index outside the list.
    std::string ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked = false) const;
    int GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked = false) const;
    int GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked = false) const;
    // The unlocked cosmetic after the equipped one, wrapping to the first.
    std::string GetNextCosmeticID() const;
    CosmeticDataPtr GetNextCosmetic() const;
    CosmeticDataPtr GetNextSkippableCosmetic() const;
    void CycleForwardsThroughCosmetics();
    int NumberOfUnlocks() const;
    int NumberOfCosmetics() const;
    // The next cosmetic to earn, or null.
    CosmeticDataPtr GetNextUnlock(bool ignoreAnyItemWithProgress = false) const;
    bool HasUnlockedAllItemsInCosmeticOrder() const;

    UnlockManager& unlockManager() { return m_cosmeticManager; }
    const UnlockManager& unlockManager() const { return m_cosmeticManager; }
    CosmeticDataPtr defaultCosmetic() const { return m_defaultCosmetic; }

protected:
    void Init() override;
    void OnBehaviourDestroy() override;

private:
    void CheckSeenCosmetics();

    std::string m_subKey;
    std::vector<CosmeticDataPtr> m_cosmetics;
    std::vector<CosmeticDataPtr> m_allCosmetics;
    CosmeticDataPtr m_defaultCosmetic;
    std::vector<CosmeticDataPtr> m_VIPCosmetics;
    // The ordered list without the extras: the catalogue until an order arrives.
    std::vector<CosmeticDataPtr> m_baseCosmetics;
    UnlockManager m_cosmeticManager;
    bool m_subscribed = false;
};

}  // namespace ZBGameplay
