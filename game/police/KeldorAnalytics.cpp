#include "game/police/KeldorAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi.h"
#include "game/analytics/GameRecords.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

using ZBAnalytics::Analytics::GenericEvent;

namespace {

// Whether the current level's decision of that stage offers the taser; a
// stage past the decisions (a scene with more stages than its level) offers none.
bool TaserOffered(std::int32_t stage) {
    const LevelManager* levels = LevelManager::Exist() ? LevelManager::Instance() : nullptr;
    const LevelData* data = levels ? levels->currentLevelData() : nullptr;
    if (!data) return false;
    if (stage < 0 || static_cast<std::size_t>(stage) >= data->decisionsList.size()) {
        Platform::Log::Warning("police",
                               "KeldorAnalytics: stage {} is past the level's {} decisions", stage,
                               data->decisionsList.size());
        return false;
    }
    return data->decisionsList[static_cast<std::size_t>(stage)].taserEnabled;
}

}  // namespace

void KeldorAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<KeldorAnalytics>(TYPE_NAME);
}

void KeldorAnalytics::OnCreate() {
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(this, &KeldorAnalytics::StartKeldor);
}

void KeldorAnalytics::OnDestroy() {
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(this, &KeldorAnalytics::StartKeldor);
}

void KeldorAnalytics::StartKeldor() {
    NewStage(0);
}

void KeldorAnalytics::NewStage(std::int32_t stage) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    m_startTime = Engine::Time::time();
    auto record = GameRecords::NewLevelRecord(EVENT_NAME, LEVEL_PARAM);
    record->SetIntParam(STAGE_PARAM, stage);
    record->SetStringParam(CONTINUE_PARAM, "no");
    m_key = analytics->AddEventWithKey(record);
    m_open = true;
}

void KeldorAnalytics::SetContinueUsed() {
    if (auto record = GameRecords::Join(m_key, EVENT_NAME))
        record->SetStringParam(CONTINUE_PARAM, "continue");
}

void KeldorAnalytics::StageEnd(bool failed, std::int32_t stage, bool tasered) {
    if (!m_open) return;
    m_open = false;
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    if (auto record = GameRecords::Join(m_key, EVENT_NAME)) {
        record->SetIntParam(SECONDS_PARAM,
                            static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
        record->SetStringParam(OFFERED_PARAM, TaserOffered(stage) ? "taser" : "no_option");
        record->SetStringParam(USED_PARAM, tasered ? "taser_used" : "no_taser");
        record->SetStringParam(OUTCOME_PARAM, failed ? "fail" : "success");
    }
    analytics->CloseEventWithKey<GenericEvent>(m_key);
}
