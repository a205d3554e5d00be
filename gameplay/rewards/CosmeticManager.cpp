/*
 * Keeps the list of cosmetics in play and answers which are unlocked, equipped or next. Init takes
 * the editor's catalogue, and each settings update rebuilds m_cosmetics from it in the settings'
 * unlock order, with the VIP items added at the end. Unlocks, skips and the equipped id are kept
 * by m_cosmeticManager under client ids, and the methods here join those ids to the listed items.
 * Init has to run before OnFirstFrame, which builds the first list and then configures
 * m_cosmeticManager with the default item's id.
 */
#include "gameplay/rewards/CosmeticManager.h"

#include "core/Zembra.h"
#include "gameplay/rewards/RewardSettings.h"
#include "platform/device/Log.h"
#include "settings/GameSettingsEvents.h"

#include <algorithm>
#include <optional>

namespace ZBGameplay {

namespace {

constexpr const char* LOG = "gameplay";

// Compares pointers, not client ids: two separate items with the same id count as different.
bool Holds(const std::vector<CosmeticDataPtr>& list, const CosmeticDataPtr& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The settings' unlock order, or none when the document or a section lacks it.
std::optional<std::vector<std::string>> UnlockOrder() {
    const auto cosmetics = RewardSettings::Cosmetics();
    if (!cosmetics) return std::nullopt;
    return cosmetics->cosmeticUnlockOrder;
}

}  // namespace

void CosmeticManager::Init() {
    // Empty entries of the editor lists are no items.
    std::erase(m_cosmetics, nullptr);
    // The loops below read item->clientID without a null test, so both lists must be cleared
    // before they are copied or searched.
    std::erase(m_VIPCosmetics, nullptr);
    // m_allCosmetics stays the full catalogue while m_cosmetics is rebuilt, so an item left out by
    // one unlock order can come back with a later one.
    m_allCosmetics = m_cosmetics;
    m_baseCosmetics = m_cosmetics;
    // The flag keeps a repeated Init from subscribing twice and tells OnBehaviourDestroy whether
    // there is anything to undo.
    if (!m_subscribed) {
        ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
            ZBCore::Events::SubscriberId::Key(this), [this] { GameSettingsReceived(); });
        m_subscribed = true;
    }
}

void CosmeticManager::OnBehaviourDestroy() {
    if (m_subscribed) {
        // The handler captures this, so it must be removed before the object goes.
        ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
            ZBCore::Events::SubscriberId::Key(this));
        m_subscribed = false;
    }
    MonoSingleton::OnBehaviourDestroy();
}

void CosmeticManager::OnFirstFrame() {
    // Settings may have arrived before this object subscribed, so the list is built once here
    // without waiting for an event.
    GameSettingsReceived();
    if (!m_defaultCosmetic) {
        if (m_allCosmetics.empty()) {
            Platform::Log::Error(LOG,
                                 "CosmeticManager: no default cosmetic and an empty "
                                 "catalogue; nothing is unlocked");
        } else {
            Platform::Log::Error(LOG,
                                 "CosmeticManager: no default cosmetic; '{}', the first of the "
                                 "catalogue, takes its place",
                                 m_allCosmetics.front()->clientID);
            m_defaultCosmetic = m_allCosmetics.front();
        }
    }
    m_cosmeticManager.ConfigureSystem(m_defaultCosmetic ? m_defaultCosmetic->clientID : "",
                                      m_subKey);
}

// With a catalogue of A, B, C, an order of C, X, A and VIP items A and V, the list becomes C, A,
// V: unknown ids drop out and a VIP item already present is not added again. Without an order the
// previous base list is kept, whereas an order that is present but empty leaves just the VIP
// items.
void CosmeticManager::GameSettingsReceived() {
    if (const auto order = UnlockOrder()) {
        std::vector<CosmeticDataPtr> base;
        for (const std::string& id : *order) {
            for (const CosmeticDataPtr& item : m_allCosmetics) {
                if (item->clientID == id) base.push_back(item);
            }
        }
        m_baseCosmetics = std::move(base);
    }
    m_cosmetics = m_baseCosmetics;
    for (const CosmeticDataPtr& extra : m_VIPCosmetics) {
        if (!Holds(m_cosmetics, extra)) m_cosmetics.push_back(extra);
    }
}

// An unknown id gives the default item, and null only when there is no default. To find out
// whether an id is listed, use IsClientIDValid.
CosmeticDataPtr CosmeticManager::GetCosmeticFromClientID(const std::string& clientID) const {
    for (const CosmeticDataPtr& item : m_cosmetics) {
        if (item->clientID == clientID) return item;
    }
    return m_defaultCosmetic;
}

bool CosmeticManager::IsClientIDValid(const std::string& clientID) const {
    if (clientID.empty()) return false;
    return std::any_of(
        m_cosmetics.begin(), m_cosmetics.end(),
        [&clientID](const CosmeticDataPtr& item) { return item->clientID == clientID; });
}

void CosmeticManager::UnlockItemWithClientID(const std::string& clientID, bool equip) {
    // Valid means listed in m_cosmetics now, so an id that the current unlock order omits is
    // refused even if the catalogue has it.
    if (!IsClientIDValid(clientID)) {
        Platform::Log::Error(LOG, "{}  is not a valid unlock id", clientID);
        return;
    }
    m_cosmeticManager.UnlockItemWithClientID(clientID, equip);
    CheckSeenCosmetics();
}

void CosmeticManager::SkipItemWithClientID(const std::string& clientID) {
    if (!IsClientIDValid(clientID)) {
        Platform::Log::Error(LOG, "{}  is not a valid client id to skip", clientID);
        return;
    }
    m_cosmeticManager.SkipItemWithClientID(clientID);
    CheckSeenCosmetics();
}

// Once as many items have been seen as are listed, the skipped ones are made unseen and their
// skips cleared, so GetNextUnlock no longer passes over them for having been skipped. It runs
// after each unlock and skip, since either may complete the count.
void CosmeticManager::CheckSeenCosmetics() {
    const std::size_t seen = m_cosmeticManager.GetSeenCosmeticCount();
    // The zero test keeps an empty list from counting as fully seen.
    if (seen == 0 || seen != m_cosmetics.size()) return;
    for (const CosmeticDataPtr& item : m_cosmetics) {
        // Reads the skips, so this loop has to come before they are cleared.
        if (m_cosmeticManager.HasSkippedItem(item->clientID))
            m_cosmeticManager.RemoveFromSeenCosmetics(item->clientID);
    }
    m_cosmeticManager.ClearSkippedItems();  // saves everything
}

bool CosmeticManager::HasUnlockedCosmetic(const std::string& clientID) const {
    return m_cosmeticManager.HasUnlockedItem(clientID);
}

bool CosmeticManager::HasSkippedCosmetic(const std::string& clientID) const {
    return m_cosmeticManager.HasSkippedItem(clientID);
}

void CosmeticManager::RemoveUnlock(const std::string& clientID) {
    m_cosmeticManager.RemoveUnlock(clientID);
}

void CosmeticManager::EquipCosmetic(const std::string& clientID) {
    m_cosmeticManager.Equip(clientID);
}

std::string CosmeticManager::GetClientIDOfCurrentCosmetic() const {
    return m_cosmeticManager.GetCurrentCosmetic();
}

CosmeticDataPtr CosmeticManager::GetEquippedCosmetic() const {
    return GetCosmeticFromClientID(m_cosmeticManager.GetCurrentCosmetic());
}

Engine::TemplateRef CosmeticManager::GetEquipped() const {
    const CosmeticDataPtr item = GetEquippedCosmetic();
    return item ? item->gameObject : Engine::TemplateRef{};
}

std::vector<CosmeticDataPtr> CosmeticManager::GetAllCosmeticsInGame(
    bool onlyIncludeUnlocked) const {
    std::vector<CosmeticDataPtr> out;
    for (const CosmeticDataPtr& item : m_cosmetics) {
        if (!onlyIncludeUnlocked || HasUnlockedCosmetic(item->clientID)) out.push_back(item);
    }
    // VIP items count as unlocked here without m_cosmeticManager being asked. Those not already in
    // the result go to the end, which affects the indexes worked out from this list.
    if (onlyIncludeUnlocked) {
        for (const CosmeticDataPtr& extra : m_VIPCosmetics) {
            if (!Holds(out, extra)) out.push_back(extra);
        }
    }
    return out;
}

// Differs from GetAllCosmeticsInGame when filtering: skipped items are let in and VIP items get no
// special entry, so an index into one list does not fit the other.
std::vector<CosmeticDataPtr> CosmeticManager::GetAllSkippableCosmeticsInGame(
    bool onlyIncludeUnlocked) const {
    std::vector<CosmeticDataPtr> out;
    for (const CosmeticDataPtr& item : m_cosmetics) {
        if (!onlyIncludeUnlocked || HasUnlockedCosmetic(item->clientID) ||
            HasSkippedCosmetic(item->clientID))
            out.push_back(item);
    }
    return out;
}

std::string CosmeticManager::ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) const {
    const auto list = GetAllCosmeticsInGame(onlyIncludeUnlocked);
    if (list.empty()) return {};
    // An index outside the list wraps to the first item, and GetNextCosmeticID relies on this.
    if (index < 0 || index >= static_cast<int>(list.size())) index = 0;
    return list[static_cast<std::size_t>(index)]->clientID;
}

std::string CosmeticManager::ClientIDFromUnlockedSkipIndex(int index,
                                                           bool onlyIncludeUnlocked) const {
    const auto list = GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked);
    // Unlike ClientIDFromUnlockedIndex, an index outside the list gives an empty id.
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return list[static_cast<std::size_t>(index)]->clientID;
}

namespace {

int IndexOfId(const std::vector<CosmeticDataPtr>& list, const std::string& id) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->clientID == id) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int CosmeticManager::GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) const {
    return IndexOfId(GetAllCosmeticsInGame(onlyIncludeUnlocked), GetClientIDOfCurrentCosmetic());
}

int CosmeticManager::GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) const {
    return IndexOfId(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked),
                     GetClientIDOfCurrentCosmetic());
}

// The wrap test uses the size of the whole list, while the index is into the unlocked one. With
// ten listed, three unlocked and the third equipped, a is 2 and next is 3;
// ClientIDFromUnlockedIndex then turns 3 into 0. An equipped id that is not in the list gives -1,
// so the first item comes next.
std::string CosmeticManager::GetNextCosmeticID() const {
    const int a = GetIndexBasedOnCurrentEquipped(true);
    const int next = a + 1 > static_cast<int>(m_cosmetics.size()) - 1 ? 0 : a + 1;
    return ClientIDFromUnlockedIndex(next, true);
}

CosmeticDataPtr CosmeticManager::GetNextCosmetic() const {
    return GetCosmeticFromClientID(GetNextCosmeticID());
}

CosmeticDataPtr CosmeticManager::GetNextSkippableCosmetic() const {
    return GetCosmeticFromClientID(GetNextCosmeticID());
}

void CosmeticManager::CycleForwardsThroughCosmetics() {
    EquipCosmetic(GetNextCosmeticID());
}

// Capped at the list's size, so unlocks of items no longer listed cannot push the count above it.
int CosmeticManager::NumberOfUnlocks() const {
    return static_cast<int>(
        std::min(m_cosmeticManager.NumberOfCosmeticsUnlocked(), m_cosmetics.size()));
}

// One less than the list's size and at least 1: five listed items give 4. CosmeticButton adds the
// one back for its display.
int CosmeticManager::NumberOfCosmetics() const {
    return std::max(static_cast<int>(m_cosmetics.size()) - 1, 1);
}

CosmeticDataPtr CosmeticManager::GetNextUnlock(bool ignoreAnyItemWithProgress) const {
    // A negative saved index (a damaged save) starts at the beginning.
    const std::int32_t start = std::max(Zembra::GetInt(KEY_COSMETIC_UNLOCK_INDEX, 0), 0);
    // Searches from the saved index to the end without going round, so null means that nothing
    // from there on qualifies.
    for (std::size_t i = static_cast<std::size_t>(start); i < m_cosmetics.size(); ++i) {
        const CosmeticDataPtr& item = m_cosmetics[i];
        if (HasUnlockedCosmetic(item->clientID) || HasSkippedCosmetic(item->clientID)) continue;
        // Progress is stored per item under its client id; anything above 0 rules the item out
        // when the caller asks for untouched ones.
        if (ignoreAnyItemWithProgress &&
            Zembra::GetFloat(KEY_PROGRESS, 0.0f, item->clientID) > 0.0f)
            continue;
        return item;
    }
    return nullptr;
}

// A missing order counts as complete, and so does an empty one. The ids are not checked against
// the catalogue, so an id in the order that has not been unlocked keeps this false even when no
// item carries it.
bool CosmeticManager::HasUnlockedAllItemsInCosmeticOrder() const {
    const auto order = UnlockOrder();
    if (!order) return true;
    return std::all_of(order->begin(), order->end(),
                       [this](const std::string& id) { return HasUnlockedCosmetic(id); });
}

}  // namespace ZBGameplay
