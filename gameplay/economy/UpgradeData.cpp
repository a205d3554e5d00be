/*
 * Turns a level into a price or a value along one of four curves, and builds an upgrade's
 * definition from a settings entry. GetCost and GetValue choose in the same order: a manual list
 * wins, then exponential, then quadratic, and linear is what remains. They differ in their
 * results: prices become whole int64 numbers, while values stay floats and may have their level
 * held by an internal cap.
 */
#include "gameplay/economy/UpgradeData.h"

#include "gameplay/economy/SaturatingMath.h"

#include <algorithm>
#include <cmath>

namespace ZBGameplay {

namespace {

// float(level) * float(level), truncated, as a float again.
float SquaredLevel(std::int32_t level) {
    // Exact up to level 4096; above that the float may round, so 4097 gives 16785408 and not
    // 16785409.
    const float square = static_cast<float>(level) * static_cast<float>(level);
    return static_cast<float>(SaturatingMath::TruncateToInt64(square));
}

// The entry for `level`: the last one past the end, the first one below 0.
float ManualEntry(const std::vector<float>& entries, std::int32_t level) {
    // The list must not be empty, or size() - 1 would wrap round; both callers check first.
    const std::size_t last = entries.size() - 1;
    // The sign is tested before the cast, since -1 as a size_t would be huge and pick the last
    // entry. From {10, 20, 50}, level -1 gives 10, level 1 gives 20 and level 7 gives 50.
    const std::size_t index = level < 0 ? 0 : std::min(static_cast<std::size_t>(level), last);
    return entries[index];
}

}  // namespace

UpgradeData UpgradeData::FromSettings(const ZBGameSettings::GameSettings::UpgradeSettings& entry) {
    UpgradeData data;
    // An absent text becomes empty and replaces the member's default, such as "${0}" for the cost
    // format.
    data.m_name = entry.upgradeName.value_or(std::string());
    data.m_costFormat = entry.costFormat.value_or(std::string());
    data.m_benefitFormat = entry.benefitFormat.value_or(std::string());
    data.m_order = entry.order;
    data.m_freeUpgradeAfterUpgrading = entry.freeUpgradeAfterUpgrading;
    if (entry.value) {
        data.m_value.exponential = entry.value->exponential;
        data.m_value.quadratic = entry.value->quadratic;
        data.m_value.initialValue = entry.value->initialValue;
        data.m_value.increaseValue = entry.value->increaseValue;
    }
    // Without a cost block the defaults stay: the price is 0 at every level, and the empty ad
    // location rules out video offers.
    if (entry.cost) {
        const auto& cost = *entry.cost;
        data.m_cost.exponential = cost.exponential;
        data.m_cost.quadratic = cost.quadratic;
        data.m_cost.initialValue = cost.initialValue;
        data.m_cost.increaseValue = cost.increaseValue;
        data.m_cost.numberOfUpgradesUnaffordableBeforeFreeOffer =
            cost.numberOfUpgradesUnaffordableBeforeFreeOffer;
        data.m_cost.videoRewardAdLocation = cost.videoRewardAdLocation.value_or(std::string());
        data.m_cost.gamesPlayedThisBootBeforeAdsOffered = cost.gamesPlayedThisBootBeforeAdsOffered;
        data.m_cost.adPersistsWhenIgnored = cost.adPersistsWhenIgnored;
        data.m_cost.attemptsWhilstAvailableBeforeUpgradeHint =
            cost.attemptsWhilstAvailableBeforeUpgradeHint;
        data.m_cost.forceUpgradeOnHint = cost.forceUpgradeOnHint;
        data.m_cost.freeUpgradeAfterUpgradingChance = cost.freeUpgradeAfterUpgradingChance;
    }
    if (entry.levelCapSettings) {
        data.m_levelCap.isCapped = entry.levelCapSettings->isCapped;
        data.m_levelCap.cappedInternal = entry.levelCapSettings->cappedInternal;
        data.m_levelCap.maxLevel = entry.levelCapSettings->maxLevel;
    }
    if (entry.decaySettings) {
        UpgradeDecayData decay;
        decay.decay = entry.decaySettings->decay;
        decay.minValue = entry.decaySettings->minValue;
        decay.maxValue = entry.decaySettings->maxValue;
        decay.enabled = entry.decaySettings->enabled;
        data.m_decayData = decay;
    }
    return data;
}

std::int64_t UpgradeData::GetCost(std::int32_t level) const {
    const UpgradeCost& c = m_cost;
    if (!c.manualEntry.empty()) {
        return SaturatingMath::TruncateToInt64(ManualEntry(c.manualEntry, level));
    }
    if (c.exponential) {
        // Starting at 100 with an increase of 1.5, level 2 costs 2.25 * 100 = 225.
        const float cost =
            powf(c.increaseValue, static_cast<float>(level)) * static_cast<float>(c.initialValue);
        return SaturatingMath::TruncateToInt64(cost);
    }
    if (c.quadratic) {
        // Starting at 100 with an increase of 2.5, level 3 costs 2.5 * 9 + 100 = 122.5, cut to
        // 122.
        const float cost =
            c.increaseValue * SquaredLevel(level) + static_cast<float>(c.initialValue);
        return SaturatingMath::TruncateToInt64(cost);
    }
    // Linear, in whole numbers: the step is the increase rounded, a half to the even neighbour.
    const std::int64_t step = SaturatingMath::RoundHalfEvenToInt64(c.increaseValue);
    return SaturatingMath::Add(c.initialValue,
                               SaturatingMath::Multiply(step, static_cast<std::int64_t>(level)));
}

float UpgradeData::GetValue(std::int32_t level, bool capped) const {
    // Applied before the curve is chosen, so it holds for manual lists too: with a maximum of 5,
    // level 8 gives the value of level 5. A cap without cappedInternal does not limit the value
    // here.
    if (capped && m_levelCap.isCapped && m_levelCap.cappedInternal)
        level = std::min(level, m_levelCap.maxLevel);
    const UpgradeValue& v = m_value;
    if (!v.manualEntry.empty()) return ManualEntry(v.manualEntry, level);
    if (v.exponential) return v.initialValue * powf(v.increaseValue, static_cast<float>(level));
    if (v.quadratic) return v.initialValue + v.increaseValue * SquaredLevel(level);
    return v.initialValue + v.increaseValue * static_cast<float>(level);
}

}  // namespace ZBGameplay
