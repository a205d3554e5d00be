/*
 * Stands between the game and the Experience component on its object: gifts go in through GiveXP,
 * events and saved values come out. The component owns the level and points, while the manager
 * holds only a ref and its getters answer 0 when that ref is empty.
 */
#include "gameplay/economy/ExperienceManager.h"

#include "core/Debugger.h"
#include "core/Zembra.h"

#include <fmt/format.h>

namespace ZBGameplay {

void ExperienceManager::Init() {
    Experience* xp = GetComponent<Experience>();
    if (!xp) {
        ZBCore::Debugger::Warning(
            fmt::format("ExperienceManager '{}': no Experience on the object; an empty one is "
                        "added",
                        name()),
            SharedSystems::XPSYSTEM);
        xp = gameObject().AddComponent<Experience>();
    }
    m_xp = Engine::Ref<Experience>(xp);
    // Works in either creation order: Init marks the component as initialised, so a later OnCreate
    // will not reset it to zeros, and values set by an earlier OnCreate are replaced here.
    if (m_saveBetweenBoots && xp) xp->Init(Zembra::GetInt(KEY_LEVEL, 0), Zembra::GetInt(KEY_XP, 0));
}

void ExperienceManager::GiveXP(std::int32_t xp) {
    Experience* experience = m_xp.Get();
    if (!experience) return;
    if (experience->GiveXP(xp)) {
        // The level has already moved, so the reward is that of the level just reached. LevelUp
        // goes out before XPChanged, which lets listeners switch level before the new fill
        // arrives.
        SendLevelUp(experience->Level(), experience->GetReward(experience->Level()));
        if (m_saveBetweenBoots) Zembra::SetInt(KEY_LEVEL, experience->Level());
    }
    SendXPChanged(experience->CurrentXPNormalized());
    if (m_saveBetweenBoots) Zembra::SetInt(KEY_XP, experience->CurrentXP());
}

std::int32_t ExperienceManager::Level() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->Level() : 0;
}

std::int32_t ExperienceManager::CurrentXP() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXP() : 0;
}

std::int32_t ExperienceManager::MaxLevel() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->MaxLevel() : 0;
}

float ExperienceManager::CurrentXPNormalized() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXPNormalized() : 0.0f;
}

}  // namespace ZBGameplay
