#pragma once

#include "core/Events/HubEvent.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ZBGameplay {

// The player's unlock record of cosmetics, by client id: what is unlocked (in
// unlock order), what was declined (skipped), what the player has been shown
// (seen) and what is equipped. Four saved values per sub-key, written in the
// order "unlocked_items", "current_cosmetic", "skipped_items",
// "seen_cosmetics" and flushed at once after every change.
//
// Seen and skipped hold each id once, and an unlock takes the id out of
// skipped: the seen count is what tells when every cosmetic has been either
// taken or declined, so a duplicate would make that moment come early or
// never.
//
// Created and configured by CosmeticManager. Main thread only (the events
// subscribe by compare-and-swap).
class UnlockManager {
public:
    static constexpr const char* KEY_UNLOCKED_ITEMS = "unlocked_items";
    static constexpr const char* KEY_CURRENT_COSMETIC = "current_cosmetic";
    static constexpr const char* KEY_SKIPPED_ITEMS = "skipped_items";
    static constexpr const char* KEY_SEEN_COSMETICS = "seen_cosmetics";

    using StringDelegate = ZBCore::Events::HubEvent<std::string>;
    // After an id is equipped and saved.
    static inline StringDelegate CosmeticEquipped;
    static inline StringDelegate CosmeticUnlocked;
    static inline StringDelegate CosmeticSkipped;
    static void SendCosmeticEquipped(const std::string& id) { CosmeticEquipped.Raise(id); }
    static void SendCosmeticUnlocked(const std::string& id) { CosmeticUnlocked.Raise(id); }
    static void SendCosmeticSkipped(const std::string& id) { CosmeticSkipped.Raise(id); }
    // Drops every subscriber (tests).
    static void ResetEvents() {
        CosmeticEquipped.Clear();
        CosmeticUnlocked.Clear();
        CosmeticSkipped.Clear();
    }

    // Reads the record of `subKey`; a first run (nothing unlocked) unlocks,
    // equips and saves the default. An empty default on a first run leaves
    // nothing unlocked.
    void ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey);

    // Empty or unlocked: nothing. Else unlocked (equipped when asked), out of
    // skipped, seen, announced, saved.
    void UnlockItemWithClientID(const std::string& clientID, bool equip = true);
    // Only an unlocked id.
    void Equip(const std::string& clientID);
    // The equipped id stays as it is.
    void RemoveUnlock(const std::string& clientID);
    // A new id is skipped, seen and announced; saved in every case.
    void SkipItemWithClientID(const std::string& clientID);
    void ClearSkippedItems();
    // Not saved by itself.
    void RemoveFromSeenCosmetics(const std::string& clientID);

    bool HasUnlockedItem(const std::string& clientID) const;
    bool HasSkippedItem(const std::string& clientID) const;
    std::size_t NumberOfCosmeticsUnlocked() const { return m_unlockedItems.size(); }
    std::size_t NumberOfCosmeticsSkipped() const { return m_skippedItems.size(); }
    std::size_t GetSeenCosmeticCount() const { return m_seenCosmetics.size(); }
    const std::vector<std::string>& GetUnlockedItems() const { return m_unlockedItems; }
    const std::vector<std::string>& GetSkippedItems() const { return m_skippedItems; }
    const std::vector<std::string>& GetSeenCosmetics() const { return m_seenCosmetics; }
    // The saved equipped id (default: the default id), read from the store.
    std::string GetCurrentCosmetic() const;

    void Save();

private:
    std::vector<std::string> ReadList(std::string_view key) const;

    std::string m_defaultCosmetic;
    std::string m_subKey;
    std::vector<std::string> m_unlockedItems;
    std::vector<std::string> m_skippedItems;
    std::vector<std::string> m_seenCosmetics;
    std::string m_currentCosmeticItem;
};

}  // namespace ZBGameplay
