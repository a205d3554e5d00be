/*
 * Runs the reward meter from picking a cosmetic to telling the pop-up the outcome. Config chooses
 * the cosmetic, loads its progress and starts Fill, which raises m_currentProgress and redraws as
 * it goes, then hands over to FillFinished to save and report. These steps share m_cosmeticData
 * and m_currentProgress, so Config must have found a cosmetic before the others run.
 */
#include "gameplay/rewards/ProgressRewardItem.h"

#include "core/Utils/CompositeFormat.h"
#include "core/Zembra.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/RewardSettings.h"
#include "gameplay/economy/SaturatingMath.h"
#include "platform/engine/Time.h"
#include "core/Ziroduzi/AudioAccess.h"

#include <algorithm>
#include <array>

namespace ZBGameplay {

bool ProgressRewardItem::Config(std::int32_t levelForOverride,
                                PopUpProgressReward* progressRewardPopup) {
    m_progressRewardPopup = progressRewardPopup;
    m_levelForOverride = levelForOverride;
    const ProgressRewardBinding& binding = GameBinding::Get().progressReward;
    CosmeticManager* cosmetics = CosmeticManager::Instance();
    m_cosmeticData = cosmetics ? cosmetics->GetNextUnlock(false) : nullptr;
    m_currentProgress = m_cosmeticData ? binding.GetProgress(m_cosmeticData->clientID) : 0.0f;
    if (m_cosmeticData && m_currentProgress >= ProgressRewardBinding::TARGET_PERCENT) {
        // Full but never taken: it counts as declined, and the next one fills.
        cosmetics->SkipItemWithClientID(m_cosmeticData->clientID);
        // Cleared so that this cosmetic starts from an empty meter if it is offered again.
        binding.SetProgress(m_cosmeticData->clientID, 0.0f);
        m_cosmeticData = cosmetics->GetNextUnlock(false);
        m_currentProgress = m_cosmeticData ? binding.GetProgress(m_cosmeticData->clientID) : 0.0f;
    }
    if (!m_cosmeticData) return false;
    if (Engine::UI::Image* image = m_displayImage.Get())
        image->SetSprite(m_cosmeticData->displayImage);
    UpdateDisplay();
    // Started last, since the routine works from the cosmetic, progress and level stored above.
    StartRoutine(Fill());
    return true;
}

std::string ProgressRewardItem::FormatPercentage(float percent) const {
    const std::int64_t whole = SaturatingMath::RoundHalfEvenToInt64(percent);
    const std::array<ZBCore::Utils::FormatArg, 1> args{ZBCore::Utils::FormatArg(whole)};
    // A format that yields no value is shown as it stands. With the default format, 62.5 rounds to
    // 62 and gives "62%".
    return ZBCore::Utils::FormatComposite(m_percentageFormat, args).value_or(m_percentageFormat);
}

void ProgressRewardItem::UpdateDisplay() {
    if (Engine::UI::Text* text = m_progressDisplayText.Get())
        text->SetText(FormatPercentage(m_currentProgress));
    // The bar and the cover run in opposite directions: at progress 25 the bar is filled to 0.25
    // and the cover to 0.75.
    const float fill = m_currentProgress / ProgressRewardBinding::TARGET_PERCENT;
    if (Engine::UI::Image* bar = m_fillImageBar.Get()) bar->SetFillAmount(fill);
    if (Engine::UI::Image* cover = m_fillImageDisplay.Get()) cover->SetFillAmount(1.0f - fill);
}

Engine::Routine ProgressRewardItem::Fill() {
    co_await Engine::WaitForSeconds(LERP_WAIT);
    const ProgressRewardBinding& binding = GameBinding::Get().progressReward;
    binding.FillStarted();
    const auto settings = RewardSettings::ProgressReward();
    const std::int64_t fillMs = settings ? settings->fillLerpTime : 0;
    const float duration = static_cast<float>(fillMs) / 1000.0f;
    const float start = m_currentProgress;
    // Capped at the target: from 80 with an increase of 35 the meter stops at 100, not 115.
    const float target =
        std::min(start + static_cast<float>(binding.GetIncrease(m_levelForOverride)),
                 ProgressRewardBinding::TARGET_PERCENT);
    // This branch also keeps a zero duration out of the division below.
    if (duration <= 0.0f) {
        // No fill time: the increase lands at once (and is saved below).
        m_currentProgress = target;
        UpdateDisplay();
    } else {
        float elapsed = 0.0f;
        float nextHaptic = HAPTICS_EVERY_X_SECONDS;
        while (elapsed < duration) {
            elapsed += Engine::Time::unscaledDeltaTime();
            // The cap keeps a long last frame from overshooting. Filling from 40 to 60 over 2 s,
            // elapsed 0.5 gives t = 0.25 and progress 45.
            const float t = std::min(elapsed / duration, 1.0f);
            m_currentProgress = start + (target - start) * t;
            UpdateDisplay();
            if (elapsed > nextHaptic) {
                Zembra::TriggerHaptics(ZBHaptics::HapticsManager::MEDIUM);
                // Moves on by one step, not to elapsed, so a slow frame leaves pulses to be made
                // up one per frame: at 0.35 s the first fires and the next is due at 0.2 s.
                nextHaptic += HAPTICS_EVERY_X_SECONDS;
            }
            // No wait after the final step, so FillFinished runs in the same frame as the last
            // redraw.
            if (elapsed < duration) co_await Engine::NextFrame{};
        }
    }
    FillFinished();
}

void ProgressRewardItem::FillFinished() {
    const ProgressRewardBinding& binding = GameBinding::Get().progressReward;
    const std::string id = m_cosmeticData->clientID;
    // Saved before the event and the pop-up calls, so that whoever they reach can already read the
    // new progress.
    binding.SetProgress(id, m_currentProgress);
    // Read back through the binding, so a getter set by the game has the final say on whether the
    // target was reached.
    const bool unlocked = binding.GetProgress(id) >= ProgressRewardBinding::TARGET_PERCENT;
    binding.FillEnded(id, unlocked);
    PopUpProgressReward* popUp = m_progressRewardPopup.Get();
    if (popUp) popUp->SetUnlockID(id);
    ZBCore::UI::UIAnimator* animator = m_uiAnimator.Get();
    if (unlocked) {
        Zembra::TriggerHapticsBurst(15, 0.1f, ZBHaptics::HapticsManager::MEDIUM, false);
        if (auto* audio = ZBCore::Ziroduzi::Audio()) {
            if (auto* sounds = audio->AudioSoundList())
                Zembra::PlaySFX(&sounds->ProgressRewardTargetHit);
        }
        // The animation ends later, when the pop-up may be gone, so the callback holds a Ref and
        // checks it instead of keeping the raw pointer.
        const Engine::Ref<PopUpProgressReward> target(popUp);
        const bool playing = animator && animator->PlayAnimation(UNLOCKED_ANIM, [target] {
            if (PopUpProgressReward* live = target.Get()) live->ProgressFlowComplete(true);
        });
        // If nothing plays, the callback above can't be relied on, so the pop-up is told here.
        if (!playing && popUp) popUp->ProgressFlowComplete(true);
    } else {
        if (popUp) popUp->ProgressFlowComplete(false);
        if (animator) animator->PlayAnimation(STILL_LOCKED_ANIM);
    }
}

}  // namespace ZBGameplay
