#pragma once

#include "core/UI/UIAnimator.h"
#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace ZBGameplay {

class PopUpProgressReward;

// The meter of the progress-reward pop-up: starts at the next cosmetic's
// saved progress, waits half a second of game time, then fills by the
// level's increase (up to 100) over the settings' fill time of unscaled
// time, with a MEDIUM haptic every 0.1 s (at most one a frame), saves the
// new progress and tells its pop-up how the fill ended. A fill time of 0 or
// less applies the increase at once. The fill is a routine of this
// component, so it stops with the pop-up.
class ProgressRewardItem final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.ProgressRewardItem";
    static constexpr const char* UNLOCKED_ANIM = "Unlocked";
    static constexpr const char* STILL_LOCKED_ANIM = "StillLocked";
    static constexpr float LERP_WAIT = 0.5f;
    static constexpr float HAPTICS_EVERY_X_SECONDS = 0.1f;
    static void RegisterType();

    // Picks the cosmetic to fill and starts the fill; false when no cosmetic
    // is left to fill (nothing started).
    bool Config(std::int32_t levelForOverride, PopUpProgressReward* progressRewardPopup);

    // The text for a percentage: the format with the percentage rounded to a
    // whole number, a half to the even neighbour.
    std::string FormatPercentage(float percent) const;

    float currentProgress() const { return m_currentProgress; }
    const CosmeticDataPtr& cosmeticData() const { return m_cosmeticData; }

private:
    void UpdateDisplay();
    Engine::Routine Fill();
    void FillFinished();

    Engine::Ref<Engine::UI::Image> m_displayImage;  // optional
    Engine::Ref<Engine::UI::Image> m_fillImageDisplay;
    Engine::Ref<Engine::UI::Image> m_fillImageBar;  // optional
    Engine::Ref<Engine::UI::Text> m_progressDisplayText;
    Engine::Ref<ZBCore::UI::UIAnimator> m_uiAnimator;  // optional
    std::string m_percentageFormat = "{0}%";
    Engine::Ref<PopUpProgressReward> m_progressRewardPopup;
    CosmeticDataPtr m_cosmeticData;
    float m_currentProgress = 0.0f;
    std::int32_t m_levelForOverride = 0;
};

}  // namespace ZBGameplay
