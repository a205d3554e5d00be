/*
 * Keeps the unlocked, skipped and seen lists and the equipped id in memory and writes them to the
 * store under one sub-key. ConfigureSystem must run first, as it sets that sub-key and loads the
 * lists. Later changes edit the lists and, except for RemoveFromSeenCosmetics, end in Save, which
 * writes all four values together.
 */
#include "gameplay/rewards/UnlockManager.h"

#include "core/Zembra.h"

#include <algorithm>

namespace ZBGameplay {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

void AddOnce(std::vector<std::string>& list, const std::string& id) {
    if (!Contains(list, id)) list.push_back(id);
}

void RemoveAll(std::vector<std::string>& list, const std::string& id) {
    // The remaining ids keep their order, which the unlocked list relies on to stay in unlock
    // order.
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

}  // namespace

std::vector<std::string> UnlockManager::ReadList(std::string_view key) const {
    // A damaged save may repeat an id; each is kept once, in first order.
    std::vector<std::string> out;
    for (const std::string& id : Zembra::GetList<std::string>(key, m_subKey))
        AddOnce(out, id);
    return out;
}

void UnlockManager::ConfigureSystem(const std::string& defaultCosmetic, const std::string& subKey) {
    m_defaultCosmetic = defaultCosmetic;
    // Set before the reads below, because ReadList and GetCurrentCosmetic both use it.
    m_subKey = subKey;
    m_seenCosmetics = ReadList(KEY_SEEN_COSMETICS);
    m_unlockedItems = ReadList(KEY_UNLOCKED_ITEMS);
    if (!m_unlockedItems.empty()) {
        m_currentCosmeticItem = GetCurrentCosmetic();
    } else if (!m_defaultCosmetic.empty()) {
        m_unlockedItems = {m_defaultCosmetic};
        m_currentCosmeticItem = m_defaultCosmetic;
        AddOnce(m_seenCosmetics, m_defaultCosmetic);
        // Save writes the skipped list too, and at this point it may still hold the ids of a
        // previously configured sub-key, as the new one is read only further down.
        m_skippedItems.clear();
        Save();
    }
    m_skippedItems = ReadList(KEY_SKIPPED_ITEMS);
}

void UnlockManager::UnlockItemWithClientID(const std::string& clientID, bool equip) {
    if (clientID.empty() || HasUnlockedItem(clientID)) return;
    m_unlockedItems.push_back(clientID);
    RemoveAll(m_skippedItems, clientID);
    // Must follow the push_back, because Equip ignores an id that isn't unlocked. When equipping,
    // CosmeticEquipped is therefore raised before CosmeticUnlocked.
    if (equip) Equip(clientID);
    AddOnce(m_seenCosmetics, clientID);
    SendCosmeticUnlocked(clientID);
    Save();
}

void UnlockManager::Equip(const std::string& clientID) {
    if (!HasUnlockedItem(clientID)) return;
    m_currentCosmeticItem = clientID;
    // Saved before the event, so a subscriber that calls GetCurrentCosmetic, which reads the
    // store, gets the new id.
    Save();
    SendCosmeticEquipped(clientID);
}

void UnlockManager::RemoveUnlock(const std::string& clientID) {
    if (!HasUnlockedItem(clientID)) return;
    RemoveAll(m_unlockedItems, clientID);
    Save();
}

void UnlockManager::SkipItemWithClientID(const std::string& clientID) {
    if (!clientID.empty() && !HasUnlockedItem(clientID) && !HasSkippedItem(clientID)) {
        m_skippedItems.push_back(clientID);
        AddOnce(m_seenCosmetics, clientID);
        // Raised before the save: subscribers find the id in the in-memory lists, but it isn't in
        // the store yet.
        SendCosmeticSkipped(clientID);
    }
    Save();
}

void UnlockManager::ClearSkippedItems() {
    m_skippedItems.clear();
    Save();
}

void UnlockManager::RemoveFromSeenCosmetics(const std::string& clientID) {
    RemoveAll(m_seenCosmetics, clientID);
}

bool UnlockManager::HasUnlockedItem(const std::string& clientID) const {
    return !clientID.empty() && Contains(m_unlockedItems, clientID);
}

bool UnlockManager::HasSkippedItem(const std::string& clientID) const {
    return !clientID.empty() && Contains(m_skippedItems, clientID);
}

// Doesn't look at m_currentCosmeticItem, so a new equipped id shows up here only after Save.
std::string UnlockManager::GetCurrentCosmetic() const {
    return Zembra::GetString(KEY_CURRENT_COSMETIC, m_defaultCosmetic, m_subKey);
}

void UnlockManager::Save() {
    Zembra::SetList<std::string>(KEY_UNLOCKED_ITEMS, m_unlockedItems, m_subKey);
    Zembra::SetString(KEY_CURRENT_COSMETIC, m_currentCosmeticItem, m_subKey);
    Zembra::SetList<std::string>(KEY_SKIPPED_ITEMS, m_skippedItems, m_subKey);
    Zembra::SetList<std::string>(KEY_SEEN_COSMETICS, m_seenCosmetics, m_subKey);
    Zembra::Save();
}

}  // namespace ZBGameplay
