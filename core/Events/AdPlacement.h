#pragma once

#include <cstdint>
#include <string>

namespace ZBAds {

// The placement a rewarded ad was shown for, carried by the providers' rewarded and clicked
// events. Immutable once made.
class AdPlacement {
public:
    AdPlacement(std::string placementName, std::string rewardName, std::int32_t rewardAmount)
        : m_rewardName(std::move(rewardName)),
          m_rewardAmount(rewardAmount),
          m_placementName(std::move(placementName)) {}

    const std::string& RewardName() const { return m_rewardName; }
    std::int32_t RewardAmount() const { return m_rewardAmount; }
    const std::string& PlacementName() const { return m_placementName; }

    // "placement : reward : amount".
    std::string ToString() const {
        return m_placementName + " : " + m_rewardName + " : " + std::to_string(m_rewardAmount);
    }

private:
    std::string m_rewardName;
    std::int32_t m_rewardAmount;
    std::string m_placementName;
};

}  // namespace ZBAds
