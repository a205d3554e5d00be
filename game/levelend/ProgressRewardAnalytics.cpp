#include "game/levelend/ProgressRewardAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi.h"
#include "game/analytics/GameRecords.h"
#include "game/levelend/ProgressRewardManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/engine/ComponentRegistry.h"

using ZBAnalytics::Analytics::GenericEvent;

void ProgressRewardAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<ProgressRewardAnalytics>(TYPE_NAME);
}

void ProgressRewardAnalytics::OnFirstFrame() {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    m_key = analytics->AddEventWithKey(GameRecords::NewLevelRecord(EVENT_NAME, LEVEL_PARAM));
    m_open = true;
}

void ProgressRewardAnalytics::ProgressFinished(const std::string& result) {
    // Joining a closed (or never opened) key would make a new, stray record.
    if (!m_open) return;
    const ZBGameplay::CosmeticManager* cosmetics = ZBGameplay::CosmeticManager::Instance();
    const ZBGameplay::CosmeticDataPtr next = cosmetics ? cosmetics->GetNextUnlock(false) : nullptr;
    if (!next) return;
    m_open = false;
    const ProgressRewardManager* manager = ProgressRewardManager::Instance();
    const float progress = manager ? manager->GetRewardProgressFromClientID(next->clientID) : 0.0f;
    if (auto record = GameRecords::Join(m_key, EVENT_NAME)) {
        record->SetIntParam(PROGRESS_PARAM, static_cast<std::int32_t>(progress));
        record->SetStringParam(RESULT_PARAM, result);
    }
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->CloseEventWithKey<GenericEvent>(m_key);
}
