/*
 * Answers questions about the upgrade catalogue by combining three sources: the catalogue entries
 * held here, the saved unlocked and equipped ids, and the prices in the game settings. The saved
 * values are kept per category under its sub key and are read afresh on each call, so nothing here
 * has to be kept in step with the save. CarUpgraded is the path that changes them in play: it
 * unlocks, equips and then announces the upgrade.
 */
#include "game/upgrades/CarUpgradeManager.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketCarUpgrades.h"
#include "game/upgrades/CarCosmeticAnalytics.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFieldCodecs.h"
#include "settings/GameSettings.h"

#include <algorithm>

namespace {

using Settings = ZBGameSettings::GameSettings;

// The settings' price entry of that id, or null (no settings, no list, no entry).
const Settings::CarUpgradeSettings* FindPriceEntry(const std::string& clientID) {
    const auto settings = Zembra::GetGameSettings();
    if (!settings || !settings->gameplaySettings) return nullptr;
    const auto& entries = settings->gameplaySettings->carUpgradeSettings;
    if (!entries) return nullptr;
    // Entries or ids that are null are passed over, and the first match wins. The result points
    // into the settings, so callers read it at once and do not keep it.
    for (const auto& entry : *entries)
        if (entry && entry->clientID && *entry->clientID == clientID) return entry.get();
    return nullptr;
}

}  // namespace

void CarUpgradeData::RegisterType() {
    Engine::ComponentRegistry::RegisterData<CarUpgradeData>(TYPE_NAME)
        .Field("clientID", &CarUpgradeData::clientID)
        .Field("displayImage", &CarUpgradeData::displayImage)
        .Field("upgradeCategory", &CarUpgradeData::upgradeCategory)
        .Field("extraAssets", &CarUpgradeData::extraAssets);
}

void UpgradeCategoryData::RegisterType() {
    Engine::ComponentRegistry::RegisterData<UpgradeCategoryData>(TYPE_NAME)
        .Field("displayImage", &UpgradeCategoryData::displayImage)
        .Field("upgradeCategory", &UpgradeCategoryData::upgradeCategory);
}

void CarUpgradeManager::RegisterType() {
    // The two entry types are registered along with the manager, as its fields are lists of them.
    CarUpgradeData::RegisterType();
    UpgradeCategoryData::RegisterType();
    Engine::ComponentRegistry::Register<CarUpgradeManager>(TYPE_NAME)
        .Field("m_upgradeCategories", &CarUpgradeManager::m_upgradeCategories)
        .Field("m_carUpgrades", &CarUpgradeManager::m_carUpgrades);
}

void CarUpgradeManager::Init() {
    // Added to this same object because the analytics component looks for the manager there.
    m_cosmeticAnalytics = gameObject().AddComponent<CarCosmeticAnalytics>();
}

// Keeps catalogue order, and the position in this result is the index CarUpgradeController uses
// for variants and paint materials. Inserting an entry in the middle of a category therefore
// shifts the ones after it: what was index 1, shown as child 2, becomes index 2 and child 3. The
// pointers lead into m_carUpgrades and hold only while that list is unchanged.
std::vector<const CarUpgradeData*> CarUpgradeManager::GetCarUpgrades(
    UpgradeCategory category) const {
    std::vector<const CarUpgradeData*> found;
    for (const CarUpgradeData& upgrade : m_carUpgrades)
        if (upgrade.upgradeCategory == category) found.push_back(&upgrade);
    return found;
}

std::vector<const CarUpgradeData*> CarUpgradeManager::GetLockedUpgrades(
    UpgradeCategory category) const {
    std::vector<const CarUpgradeData*> locked;
    // Read once, before the loop, rather than through HasUnlocked for each upgrade.
    const auto unlocked =
        Zembra::GetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, GetSubKey(category));
    for (const CarUpgradeData* upgrade : GetCarUpgrades(category))
        if (std::find(unlocked.begin(), unlocked.end(), upgrade->clientID) == unlocked.end())
            locked.push_back(upgrade);
    return locked;
}

// Walks the category tabs, so an equipped upgrade whose category has no tab is left out, and the
// result follows tab order.
std::vector<const CarUpgradeData*> CarUpgradeManager::GetEquippedUpgrades() const {
    std::vector<const CarUpgradeData*> equipped;
    for (const UpgradeCategoryData& tab : m_upgradeCategories) {
        const std::string id = GetEquippedUpgrade(tab.upgradeCategory);
        if (id.empty()) continue;
        const CarUpgradeData* upgrade = FindCarUpgrade(id);
        if (!upgrade) {
            // An upgrade dropped from the catalogue since it was saved: the stock part stays.
            Platform::Log::Warning(
                "upgrades",
                "CarUpgradeManager: equipped {} \"{}\" is not in the catalogue; skipped",
                GetSubKey(tab.upgradeCategory), id);
            continue;
        }
        equipped.push_back(upgrade);
    }
    return equipped;
}

std::string CarUpgradeManager::GetEquippedUpgrade(UpgradeCategory category) const {
    return Zembra::GetString(BucketCarUpgrades::CURRENT_UPGRADE, "", GetSubKey(category));
}

// Compares the id alone and returns the first match, so ids have to be unique across the whole
// catalogue and not just within a category.
const CarUpgradeData* CarUpgradeManager::FindCarUpgrade(const std::string& clientID) const {
    for (const CarUpgradeData& upgrade : m_carUpgrades)
        if (upgrade.clientID == clientID) return &upgrade;
    return nullptr;
}

const UpgradeCategoryData* CarUpgradeManager::FindUpgradeCategory(UpgradeCategory category) const {
    for (const UpgradeCategoryData& tab : m_upgradeCategories)
        if (tab.upgradeCategory == category) return &tab;
    return nullptr;
}

// An id that is not in the catalogue gives a null sprite.
Engine::UI::SpritePtr CarUpgradeManager::GetUpgradeDisplayImage(const std::string& clientID) const {
    const CarUpgradeData* upgrade = FindCarUpgrade(clientID);
    return upgrade ? upgrade->displayImage : nullptr;
}

Engine::UI::SpritePtr CarUpgradeManager::GetCategoryDisplayImage(UpgradeCategory category) const {
    const UpgradeCategoryData* tab = FindUpgradeCategory(category);
    return tab ? tab->displayImage : nullptr;
}

bool CarUpgradeManager::HasUnlocked(UpgradeCategory category, const std::string& clientID) const {
    const auto unlocked =
        Zembra::GetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, GetSubKey(category));
    return std::find(unlocked.begin(), unlocked.end(), clientID) != unlocked.end();
}

std::int32_t CarUpgradeManager::GetPrice(const std::string& clientID) const {
    const auto* entry = FindPriceEntry(clientID);
    // An upgrade without a price entry still has a price, the back-up cost.
    return entry ? entry->cost : BACK_UP_COST;
}

bool CarUpgradeManager::IsVideoReward(const std::string& clientID) const {
    const auto* entry = FindPriceEntry(clientID);
    return entry && entry->isVideoReward;
}

bool CarUpgradeManager::CanAfford(const std::string& clientID) const {
    // Tested before the bank, so a video reward counts as affordable whatever the balance, even
    // with no bank. Without a bank, a priced upgrade is not affordable.
    if (IsVideoReward(clientID)) return true;
    const auto* bank = ZBGameplay::SimpleBank::Instance();
    return bank && bank->CanAfford(GetPrice(clientID));
}

bool CarUpgradeManager::CanAffordAnyUpgrade() {
    // Being static, this can be asked when no manager exists; the answer is then false.
    if (!Exist()) return false;
    const CarUpgradeManager* manager = Instance();
    if (!manager) return false;
    for (const CarUpgradeData& upgrade : manager->m_carUpgrades)
        if (!manager->HasUnlocked(upgrade.upgradeCategory, upgrade.clientID) &&
            manager->CanAfford(upgrade.clientID))
            return true;
    return false;
}

// Looks through the locked upgrades of each category and leaves out video rewards, which have no
// cost to compare. With a balance of 350 and costs of 100, 300 and 300, the first 300 wins, since
// a tie does not replace it; with 250 it is the 100. A cost of 0 is not chosen, and the result is
// null when nothing qualifies or there is no bank.
const CarUpgradeData* CarUpgradeManager::FindMostExpensiveAffordableUpgrade() const {
    const auto* bank = ZBGameplay::SimpleBank::Instance();
    const CarUpgradeData* best = nullptr;
    std::int32_t bestCost = 0;
    for (std::int32_t c = 0; c < NUM_OF; ++c) {
        for (const CarUpgradeData* upgrade : GetLockedUpgrades(static_cast<UpgradeCategory>(c))) {
            const std::int32_t cost = GetPrice(upgrade->clientID);
            if (!IsVideoReward(upgrade->clientID) && bank && bank->CanAfford(cost) &&
                cost > bestCost) {
                best = upgrade;
                bestCost = cost;
            }
        }
    }
    return best;
}

void CarUpgradeManager::TryUnlock(UpgradeCategory category, const std::string& clientID) {
    auto unlocked =
        Zembra::GetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, GetSubKey(category));
    // Only membership is read: appending on every equip would grow the save without end.
    if (std::find(unlocked.begin(), unlocked.end(), clientID) != unlocked.end()) return;
    unlocked.push_back(clientID);
    Zembra::SetList(BucketCarUpgrades::UNLOCKED_UPGRADES, unlocked, GetSubKey(category));
}

// Saves before it announces, because listeners may read the saved state: a replaced body's new
// controller fits its parts from GetEquippedUpgrades. No price is charged here.
void CarUpgradeManager::CarUpgraded(UpgradeCategory category, const std::string& clientID,
                                    bool /*wasVideoReward*/) {
    TryUnlock(category, clientID);
    Zembra::SetString(BucketCarUpgrades::CURRENT_UPGRADE, clientID, GetSubKey(category));
    GameplayEvents::SendCarUpgradedEvent(category, clientID);
}

// Sends the event again for the saved body without saving anything, which makes a listening
// controller rebuild its model. With no body equipped, nothing is sent.
void CarUpgradeManager::ForceCarBodyUpdate() {
    const std::string body = GetEquippedUpgrade(BODY);
    if (!body.empty()) GameplayEvents::SendCarUpgradedEvent(BODY, body);
}

// Unlocks only: nothing is equipped and no event is sent. Upgrades already unlocked are not added
// twice.
void CarUpgradeManager::DebugUnlockAllUpgrades() {
    for (const CarUpgradeData& upgrade : m_carUpgrades)
        TryUnlock(upgrade.upgradeCategory, upgrade.clientID);
}
