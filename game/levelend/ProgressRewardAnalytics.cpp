/*
 * Records how a progress-reward flow ended. The record opens on the first frame, and
 * ProgressFinished closes it with the next cosmetic's progress and the result.
 */
#include "game/levelend/ProgressRewardAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "game/levelend/ProgressRewardManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/engine/ComponentRegistry.h"

using ZBAnalytics::Analytics::GenericEvent;

void ProgressRewardAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<ProgressRewardAnalytics>(TYPE_NAME);
}

void ProgressRewardAnalytics::OnFirstFrame() {
    m_record.Open();
}

void ProgressRewardAnalytics::ProgressFinished(const std::string& result) {
    // A result that comes while no record is open is dropped.
    if (!m_record.open()) return;
    const ZBGameplay::CosmeticManager* cosmetics = ZBGameplay::CosmeticManager::Instance();
    // Asked after the flow has ended, so an unlock just made can already have moved this on to the
    // following cosmetic.
    const ZBGameplay::CosmeticDataPtr next = cosmetics ? cosmetics->GetNextUnlock(false) : nullptr;
    if (!next) return;
    const ProgressRewardManager* manager = ProgressRewardManager::Instance();
    const float progress = manager ? manager->GetRewardProgressFromClientID(next->clientID) : 0.0f;
    m_record.Close([&](GenericEvent& record) {
        // The cast drops the fraction: a progress of 66.7 is recorded as 66.
        record.SetIntParam(PROGRESS_PARAM, static_cast<std::int32_t>(progress));
        record.SetStringParam(RESULT_PARAM, result);
    });
}
