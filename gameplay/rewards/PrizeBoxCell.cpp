/*
 * Turns a tap on a chest into one opening: it draws the prize from the parent box, shows it,
 * starts the opening animation and then reports the opening. The parent counts the animations
 * still pending, so each OpenBox call needs one later OpenAnimFinished or the box would never move
 * on to its offer or close.
 */
#include "gameplay/rewards/PrizeBoxCell.h"

#include "core/Zembra.h"
#include "gameplay/rewards/PopUpCosmeticUnlock.h"
#include "gameplay/rewards/PopUpPrizeBox.h"
#include "core/Ziroduzi/AudioAccess.h"

#include <string>

namespace ZBGameplay {

namespace {

void PlaySound(ZBAudio::AudioClipReference ZBAudio::AudioSoundList::*clip) {
    auto* audio = ZBCore::Ziroduzi::Audio();
    if (auto* sounds = audio ? audio->AudioSoundList() : nullptr) Zembra::PlaySFX(&(sounds->*clip));
}

// Takes the Ref by value so that the coroutine keeps its own copy across the wait.
Engine::Routine FinishNextFrame(Engine::Ref<PopUpPrizeBox> parent) {
    co_await Engine::NextFrame{};
    if (PopUpPrizeBox* live = parent.Get()) live->OpenAnimFinished();
}

}  // namespace

void PrizeBoxCell::OnPress() {
    PopUpPrizeBox* parent = m_parent.Get();
    if (!parent || m_isOpen || !parent->CanOpenMore()) return;
    // Set before the prize is drawn, because GetNextUnlockValue uses up an opening on every call.
    m_isOpen = true;
    const PopUpPrizeBox::Unlock unlock = parent->GetNextUnlockValue();
    if (!unlock.cosmetic) {
        m_prizeValue = unlock.coins;
        if (Engine::UI::Text* amount = m_prizeAmount.Get())
            amount->SetText(std::to_string(unlock.coins));
        parent->AddToPrizeMoney(unlock.coins);
        PlaySound(&ZBAudio::AudioSoundList::PrizeBoxCoins);
        PlayOpen(CHEST_OPEN_ANIM);
    } else {
        // -1 stands for a cosmetic, where a coin chest keeps its amount.
        m_prizeValue = -1;
        parent->SetUnlockID(unlock.best->clientID);
        if (Engine::UI::Image* image = m_prizeImage.Get())
            image->SetSprite(unlock.best->displayImage);
        // Configured to close by itself and award nothing: the parent unlocks the cosmetic when
        // the box closes, from the ID stored above.
        if (auto* shown = ZBCore::UI::PopUpBase::ShowPopup<PopUpCosmeticUnlock>(
                PopUpCosmeticUnlock::PREFAB_NAME))
            shown->Config(unlock.best, {}, true, false);
        PlaySound(&ZBAudio::AudioSoundList::PrizeBoxTopReward);
        PlayOpen(TOP_PRIZE_OPEN_ANIM);
    }
    parent->OpenBox();
}

void PrizeBoxCell::PlayOpen(const char* state) {
    const Engine::Ref<PopUpPrizeBox> parent = m_parent;
    ZBCore::UI::UIAnimator* anim = m_anim.Get();
    const bool playing = anim && anim->PlayAnimation(state, [parent] {
        if (PopUpPrizeBox* live = parent.Get()) live->OpenAnimFinished();
    });
    // Without an animation the opening is finished a frame later, after
    // OpenBox has counted it.
    if (!playing) StartRoutine(FinishNextFrame(parent));
}

void PrizeBoxCell::Wiggle() {
    if (m_isOpen) return;
    ZBCore::UI::UIAnimator* anim = m_anim.Get();
    if (!anim) return;
    const Engine::Ref<PrizeBoxCell> self(this);
    anim->PlayAnimation(IDLE_SHAKE_ANIM, [self] {
        PrizeBoxCell* live = self.Get();
        // The chest may have been opened during the shake; playing the default state then could
        // replace its opening animation.
        if (!live || live->m_isOpen) return;
        if (ZBCore::UI::UIAnimator* a = live->m_anim.Get()) a->PlayAnimation(DEFAULT_ANIM);
    });
}

}  // namespace ZBGameplay
