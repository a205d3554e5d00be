/*
 * On its first frame, asks cross-promotion, when there is one, for an ambient promotion and
 * ignores the answer.
 */
#include "gameplay/flow/TryShowAmbientAd.h"

#include "core/Ziroduzi/CrossPromotionAccess.h"

namespace ZBGameplay {

void TryShowAmbientAd::OnFirstFrame() {
    if (!m_parent) m_parent = &gameObject();
    if (auto* crossPromotion = ZBCore::Ziroduzi::CrossPromotion())
        (void)crossPromotion->TryShowCrossPromotionAmbient(&m_parent->transform());
}

}  // namespace ZBGameplay
