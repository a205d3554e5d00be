#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"
#include "gameplay/economy/Experience.h"
#include "platform/engine/Ref.h"

#include <cstdint>

namespace ZBGameplay {

// The player's experience: gives points to the Experience component on its
// own object, announces level gains (LevelUp, with the new level's reward)
// and the new fill (XPChanged), and, with m_saveBetweenBoots, keeps the level
// and points ("current_level", "current_xp") across runs.
//
// Life cycle: a scene singleton (MonoSingleton); Init takes the Experience of
// its object (adding one when there is none) and, saving between boots,
// initialises it with the saved level and points. Main thread only.
class ExperienceManager final : public ZBCore::Utils::MonoSingleton<ExperienceManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ExperienceManager";
    static void RegisterType();

    static constexpr const char* KEY_LEVEL = "current_level";
    static constexpr const char* KEY_XP = "current_xp";

    // The new fill, 0..1, after every gift.
    static inline ZBCore::Events::HubEvent<float> XPChanged;
    static void SendXPChanged(float normalised) { XPChanged.Raise(normalised); }
    // A level was gained: the new level and its reward.
    static inline ZBCore::Events::HubEvent<std::int32_t, std::int32_t> LevelUp;
    static void SendLevelUp(std::int32_t level, std::int32_t reward) {
        LevelUp.Raise(level, reward);
    }

    void GiveXP(std::int32_t xp);

    std::int32_t Level() const;
    std::int32_t CurrentXP() const;
    std::int32_t MaxLevel() const;
    float CurrentXPNormalized() const;
    Experience* experience() const { return m_xp.Get(); }

protected:
    void Init() override;

private:
    bool m_saveBetweenBoots = false;
    Engine::Ref<Experience> m_xp;
};

}  // namespace ZBGameplay
