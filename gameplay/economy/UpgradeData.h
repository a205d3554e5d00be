#pragma once

#include "settings/GameSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZBGameplay {

// Cost curve of an upgrade and how its button offers it for a video.
struct UpgradeCost {
    bool exponential = false;
    bool quadratic = false;
    std::int64_t initialValue = 0;
    float increaseValue = 0.0f;
    // Times in a row the button may start unaffordable before the video
    // offer; negative: never.
    std::int32_t numberOfUpgradesUnaffordableBeforeFreeOffer = 0;
    // Rewarded-ad location; empty: no video offers.
    std::string videoRewardAdLocation{};
    bool adPersistsWhenIgnored = false;
    std::int32_t gamesPlayedThisBootBeforeAdsOffered = 0;
    // -1: no count-based hint.
    std::int32_t attemptsWhilstAvailableBeforeUpgradeHint = 0;
    // Percent, 0..100.
    std::int32_t freeUpgradeAfterUpgradingChance = 0;
    bool forceUpgradeOnHint = false;
    // Explicit costs by level.
    std::vector<float> manualEntry{};
};

// Value curve of an upgrade.
struct UpgradeValue {
    bool exponential = false;
    bool quadratic = false;
    float initialValue = 0.0f;
    float increaseValue = 0.0f;
    std::vector<float> manualEntry{};
};

struct UpgradeLevelCap {
    bool isCapped = false;
    // The cap limits the value only and is never shown as reached.
    bool cappedInternal = false;
    std::int32_t maxLevel = 0;
};

struct UpgradeDecayData {
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool enabled = false;
    float decay = 0.0f;  // added per decay step
};

// One upgrade's definition (editor data, or built from a remote settings
// entry): its cost and value curves, cap, optional decay, display texts and
// the position of its button. The curves are worked out in 32-bit floats,
// each operation rounded as written, and costs are truncated toward zero;
// a cost beyond the int64 range is its nearest limit.
class UpgradeData {
public:
    UpgradeData() = default;
    // Copies the entry's names, formats, order, curves and tuning; the manual
    // lists stay empty; a missing cap means uncapped, a missing decay none.
    static UpgradeData FromSettings(const ZBGameSettings::GameSettings::UpgradeSettings& settings);

    // The price of going up from `level`.
    std::int64_t GetCost(std::int32_t level) const;
    // The value at `level`; with `capped`, an internal cap holds the level at
    // its maximum.
    float GetValue(std::int32_t level, bool capped) const;

    void SetUpgradeCostObject(UpgradeCost cost) { m_cost = std::move(cost); }
    void SetUpgradeValueObject(UpgradeValue value) { m_value = std::move(value); }
    void SetUpgradeLevelCapObject(UpgradeLevelCap cap) { m_levelCap = cap; }
    void SetDecaySettings(std::optional<UpgradeDecayData> decay) { m_decayData = decay; }
    void SetCostFormatString(std::string format) { m_costFormat = std::move(format); }
    void SetBenefitFormatString(std::string format) { m_benefitFormat = std::move(format); }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetFreeUpgradeAfterUpgrading(bool on) { m_freeUpgradeAfterUpgrading = on; }
    void SetOrder(std::int32_t order) { m_order = order; }

    const std::string& GetCostFormat() const { return m_costFormat; }
    const std::string& GetBenefitFormat() const { return m_benefitFormat; }
    const std::string& GetName() const { return m_name; }
    const UpgradeCost& GetCostObject() const { return m_cost; }
    const UpgradeValue& GetValueObject() const { return m_value; }
    const UpgradeLevelCap& GetLevelCap() const { return m_levelCap; }
    const std::optional<UpgradeDecayData>& GetDecayData() const { return m_decayData; }

    std::int32_t GetNumberOfUpgradesUnaffordableBeforeFreeOffer() const {
        return m_cost.numberOfUpgradesUnaffordableBeforeFreeOffer;
    }
    const std::string& GetRewardAdLocation() const { return m_cost.videoRewardAdLocation; }
    bool GetAdPersists() const { return m_cost.adPersistsWhenIgnored; }
    std::int32_t GetGamesPlayedThisBootForVideoReward() const {
        return m_cost.gamesPlayedThisBootBeforeAdsOffered;
    }
    std::int32_t GetAttemptsWhilstAvailableBeforeUpgradeHint() const {
        return m_cost.attemptsWhilstAvailableBeforeUpgradeHint;
    }
    std::int32_t GetFreeUpgradeAfterUpgradingChance() const {
        return m_cost.freeUpgradeAfterUpgradingChance;
    }
    bool GetForceUpgradeOnHint() const { return m_cost.forceUpgradeOnHint; }
    bool GetFreeUpgradeAfterUpgrading() const { return m_freeUpgradeAfterUpgrading; }
    std::int32_t GetOrder() const { return m_order; }
    float GetDecayMin() const { return m_decayData ? m_decayData->minValue : 0.0f; }
    float GetDecayMax() const { return m_decayData ? m_decayData->maxValue : 0.0f; }
    float GetDecayValue() const { return m_decayData ? m_decayData->decay : 0.0f; }
    bool CanDecay() const { return m_decayData && m_decayData->enabled; }

private:
    std::string m_costFormat = "${0}";
    std::string m_benefitFormat = "{0}s";
    std::string m_name = "override me";
    UpgradeCost m_cost;
    UpgradeValue m_value;
    UpgradeLevelCap m_levelCap;
    std::optional<UpgradeDecayData> m_decayData;
    bool m_freeUpgradeAfterUpgrading = false;
    std::int32_t m_order = -1;
};

}  // namespace ZBGameplay
