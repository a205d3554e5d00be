/*
 * Keeps a level and its points against a table of thresholds. Init places the level and derives
 * the current and previous thresholds; GiveXP adds points and, on reaching the current threshold,
 * moves the level and both thresholds on. Init has to run before gifts count, because m_maxLevel
 * is 0 until then and GiveXP refuses them. Having passed the last threshold has no flag of its
 * own: in accumulative mode it shows as both thresholds being equal with the points at or above
 * them.
 */
#include "gameplay/economy/Experience.h"

#include "core/Debugger.h"
#include "gameplay/economy/SaturatingMath.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBGameplay {

void Experience::OnCreate() {
    if (!m_initialized) Init(0, 0);
}

std::int32_t Experience::Threshold(std::int32_t level) const {
    if (level < 0 || level >= static_cast<std::int32_t>(m_xpData.levelData.size())) return 0;
    return m_xpData.levelData[static_cast<std::size_t>(level)].nextLevelXP;
}

void Experience::Init(std::int32_t level, std::int32_t currentXP) {
    m_maxLevel = static_cast<std::int32_t>(m_xpData.levelData.size());
    const std::int32_t last = std::max(m_maxLevel - 1, 0);
    if (level < 0 || level > last) {
        ZBCore::Debugger::Warning(
            fmt::format("Experience '{}': level {} is outside its table of {}; held at {}", name(),
                        level, m_maxLevel, std::clamp(level, 0, last)),
            SharedSystems::XPSYSTEM);
        level = std::clamp(level, 0, last);
    }
    m_level = level;
    m_currentXP = currentXP;
    m_currentXPTarget = Threshold(level);
    m_lastXPTarget = level > 0 ? Threshold(level - 1) : 0;
    // Points already past the last threshold were reported before they were saved.
    if (m_accumulativeXP && m_maxLevel > 0 && level == last && m_currentXP >= m_currentXPTarget)
        m_lastXPTarget = m_currentXPTarget;
    m_initialized = true;
}

bool Experience::completed() const {
    return m_accumulativeXP && m_maxLevel > 0 && m_level == m_maxLevel - 1 &&
           m_lastXPTarget == m_currentXPTarget && m_currentXP >= m_currentXPTarget;
}

bool Experience::GiveXP(std::int32_t xp) {
    // With an empty table both values are 0, so a gift is refused before any threshold is read.
    if (m_level >= m_maxLevel) return false;
    if (completed()) return false;  // reported once; nothing more to gain
    m_currentXP = SaturatingMath::Add(m_currentXP, xp);
    if (m_currentXP < m_currentXPTarget) return false;
    // With thresholds 100 and 250, 70 points and a gift of 50 make 120. Accumulative keeps 120, a
    // fill of 20/150 in level 1; otherwise 20 are carried over, a fill of 20/250.
    if (!m_accumulativeXP) m_currentXP -= m_currentXPTarget;
    // On the last entry the level stays put, so the two assignments below leave both thresholds
    // equal, which is what completed() tests.
    m_level = std::min(m_level + 1, m_maxLevel - 1);
    m_lastXPTarget = m_currentXPTarget;
    m_currentXPTarget = Threshold(m_level);
    return true;
}

std::int32_t Experience::GetReward(std::int32_t) const {
    if (m_level < 0 || m_level >= static_cast<std::int32_t>(m_xpData.levelData.size())) return 0;
    return m_xpData.levelData[static_cast<std::size_t>(m_level)].reward;
}

float Experience::CurrentXPNormalized() const {
    if (m_accumulativeXP) {
        // Each value is converted before the subtraction, so the difference cannot overflow an
        // int32.
        const float span =
            static_cast<float>(m_currentXPTarget) - static_cast<float>(m_lastXPTarget);
        if (span <= 0.0f) return 1.0f;
        return (static_cast<float>(m_currentXP) - static_cast<float>(m_lastXPTarget)) / span;
    }
    if (m_currentXPTarget <= 0) return 1.0f;
    return static_cast<float>(m_currentXP) / static_cast<float>(m_currentXPTarget);
}

}  // namespace ZBGameplay
