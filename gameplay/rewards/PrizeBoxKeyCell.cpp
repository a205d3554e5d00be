/*
 * Plays the key's three animations by state name; without an animator the locked and unlocked ones
 * do nothing, while the rewarded one still reports its end.
 */
#include "gameplay/rewards/PrizeBoxKeyCell.h"

#include "core/Zembra.h"
#include "core/Ziroduzi/AudioAccess.h"

namespace ZBGameplay {

void PrizeBoxKeyCell::PlayRewardedAnim(std::function<void()> callback) {
    auto finished = [callback = std::move(callback)] {
        auto* audio = ZBCore::Ziroduzi::Audio();
        if (auto* sounds = audio ? audio->AudioSoundList() : nullptr)
            Zembra::PlaySFX(&sounds->PrizeBoxKeyUnlocked);
        if (callback) callback();
    };
    ZBCore::UI::UIAnimator* anim = m_anim.Get();
    // Without an animator, or when PlayAnimation returns false, finished runs here at once, so the
    // caller waiting on the callback isn't left hanging.
    if (!anim || !anim->PlayAnimation(KEY_AWARDED_ANIM, finished)) finished();
}

void PrizeBoxKeyCell::PlayLockedAnim() {
    if (ZBCore::UI::UIAnimator* anim = m_anim.Get()) anim->PlayAnimation(KEY_LOCKED_ANIM);
}

void PrizeBoxKeyCell::PlayUnlockedAnim() {
    if (ZBCore::UI::UIAnimator* anim = m_anim.Get()) anim->PlayAnimation(KEY_UNLOCKED_ANIM);
}

}  // namespace ZBGameplay
