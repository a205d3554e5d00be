#pragma once

#include "core/Utils/MonoSingleton.h"
#include "game/flow/CarUpgradeCategory.h"
#include "game/upgrades/CarUpgradeData.h"
#include "game/upgrades/UpgradeCategoryData.h"

#include <cstdint>
#include <string>
#include <vector>

class CarCosmeticAnalytics;

// The police car's cosmetic upgrades: the catalogue and the shop tabs (scene
// data), their prices and video unlocks (the remote settings'
// carUpgradeSettings), and per category the saved unlock list and the
// equipped choice. Equipping raises the hub's CarUpgraded, which the car
// models' CarUpgradeController hear.
//
// Saved under the car-upgrade bucket, each value under its category's
// sub-key ("WHEELS", ...): "current_upgrade" (the equipped id, "" for the
// stock part) and "unlocked_upgrades" (the unlocked ids, each once). A saved
// id the catalogue no longer holds is logged and skipped; an upgrade without
// a price entry (or no settings at all) costs BACK_UP_COST and is no video
// reward.
//
// Scene singleton (the opening scene holds it with its catalogue); Init adds
// the CarCosmeticAnalytics. Main thread only.
class CarUpgradeManager final : public ZBCore::Utils::MonoSingleton<CarUpgradeManager>,
                                public CarUpgradeCategory {
public:
    static constexpr const char* TYPE_NAME = "CarUpgradeManager";
    static void RegisterType();

    static constexpr std::int32_t BACK_UP_COST = 500;

    const std::vector<UpgradeCategoryData>& UpgradeCategories() const {
        return m_upgradeCategories;
    }
    const std::vector<CarUpgradeData>& CarUpgrades() const { return m_carUpgrades; }

    // The catalogue entries of the category, in catalogue order.
    std::vector<const CarUpgradeData*> GetCarUpgrades(UpgradeCategory category) const;
    // Those of them not unlocked, in the same order.
    std::vector<const CarUpgradeData*> GetLockedUpgrades(UpgradeCategory category) const;
    // For each tab in order whose category has an equipped id in the catalogue, its entry.
    std::vector<const CarUpgradeData*> GetEquippedUpgrades() const;
    // The saved equipped id of the category; "" when none.
    std::string GetEquippedUpgrade(UpgradeCategory category) const;
    std::string GetCarUpgradeClientID(UpgradeCategory category) const {
        return GetEquippedUpgrade(category);
    }
    const CarUpgradeData* FindCarUpgrade(const std::string& clientID) const;
    const UpgradeCategoryData* FindUpgradeCategory(UpgradeCategory category) const;
    Engine::UI::SpritePtr GetUpgradeDisplayImage(const std::string& clientID) const;
    Engine::UI::SpritePtr GetCategoryDisplayImage(UpgradeCategory category) const;
    // The category's saved unlock list holds the id.
    bool HasUnlocked(UpgradeCategory category, const std::string& clientID) const;

    std::int32_t GetPrice(const std::string& clientID) const;
    bool IsVideoReward(const std::string& clientID) const;
    // The bank can pay the price, or the upgrade is a video reward.
    bool CanAfford(const std::string& clientID) const;
    // Some catalogue entry is locked and affordable. Static for the start
    // screen: false while no manager exists.
    static bool CanAffordAnyUpgrade();
    // The priciest locked upgrade the bank can pay (first of equal prices),
    // never a video reward nor one priced 0; null when none.
    const CarUpgradeData* FindMostExpensiveAffordableUpgrade() const;

    // Unlocks, equips and announces the upgrade. The flag is not read.
    void CarUpgraded(UpgradeCategory category, const std::string& clientID,
                     bool wasVideoReward = false);
    // Announces the equipped body again (when one is equipped).
    void ForceCarBodyUpdate();
    void DebugUnlockAllUpgrades();

    CarCosmeticAnalytics* cosmeticAnalytics() const { return m_cosmeticAnalytics.Get(); }

protected:
    void Init() override;

private:
    void TryUnlock(UpgradeCategory category, const std::string& clientID);
    static const char* GetSubKey(UpgradeCategory category) { return SubKey(category); }

    std::vector<UpgradeCategoryData> m_upgradeCategories;
    std::vector<CarUpgradeData> m_carUpgrades;
    Engine::Ref<CarCosmeticAnalytics> m_cosmeticAnalytics;
};
