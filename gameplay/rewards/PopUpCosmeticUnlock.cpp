/*
 * Fills the pop-up with one cosmetic and ends it by either the timer or the close button. Both
 * paths test and set m_closing before doing anything else, so whichever comes first wins and the
 * other does nothing.
 */
#include "gameplay/rewards/PopUpCosmeticUnlock.h"

#include "core/Zembra.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/rewards/CosmeticManager.h"

namespace ZBGameplay {

void PopUpCosmeticUnlock::Config(CosmeticDataPtr unlockData, std::function<void()> closeCallback,
                                 bool autoClose, bool awardOnClose) {
    m_unlockData = std::move(unlockData);
    m_closeCallback = std::move(closeCallback);
    m_autoAwardUnlock = awardOnClose;
    if (m_unlockData) {
        if (Engine::UI::Image* image = m_displayImage.Get())
            image->SetSprite(m_unlockData->displayImage);
        if (Engine::UI::Text* name = m_displayName.Get())
            name->SetText(Zembra::GetLocalisedText(m_unlockData->localKey));
    }
    if (!autoClose) return;
    const Engine::Ref<PopUpCosmeticUnlock> self(this);
    // The routine holds a Ref rather than a bare pointer and checks it after the wait, since the
    // pop-up may be gone by then. Award comes before the callback, so the callback runs with the
    // unlock already requested.
    StartRoutine(CoroutineUtils::Delay(CLOSED_DELAY, [self] {
        PopUpCosmeticUnlock* live = self.Get();
        if (!live || live->m_closing) return;
        live->m_closing = true;
        live->Award();
        if (live->m_closeCallback) live->m_closeCallback();
        live->Close();
    }));
}

void PopUpCosmeticUnlock::OnCloseButtonPressed() {
    if (m_closing) return;
    m_closing = true;
    Award();
    Close();
}

void PopUpCosmeticUnlock::Award() {
    if (m_awarded || !m_autoAwardUnlock || !m_unlockData) return;
    m_awarded = true;
    if (CosmeticManager* cosmetics = CosmeticManager::Instance())
        cosmetics->UnlockItemWithClientID(m_unlockData->clientID, true);
}

}  // namespace ZBGameplay
