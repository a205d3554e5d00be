/*
 * Times each police stage and writes its outcome into one keyed record. NewStage opens the record
 * and notes the time, SetContinueUsed may change it while open, and StageEnd fills in the results
 * and closes it. LevelRoot drives these calls, except for stage 0, which starts from the scene
 * loaded event.
 */
#include "game/police/KeldorAnalytics.h"

#include "core/Analytics/GenericEvent.h"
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
    // The negative test comes first, because a negative stage cast to size_t would turn into a
    // huge number.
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
    const bool opened = m_record.Open([stage](GenericEvent& record) {
        record.SetIntParam(STAGE_PARAM, stage);
        // Starts as "no"; SetContinueUsed must therefore come after this call, or its "continue"
        // would be overwritten.
        record.SetStringParam(CONTINUE_PARAM, "no");
    });
    // The start time moves only when a record was really opened, so a refused call doesn't shorten
    // the running stage's time.
    if (opened) m_startTime = Engine::Time::time();
}

void KeldorAnalytics::SetContinueUsed() {
    m_record.Update(
        [](GenericEvent& record) { record.SetStringParam(CONTINUE_PARAM, "continue"); });
}

// The stage is used only to look up the taser offer, so callers pass the stage just played, before
// moving on. The cast drops fractions: 12.9 seconds are recorded as 12.
void KeldorAnalytics::StageEnd(bool failed, std::int32_t stage, bool tasered) {
    m_record.Close([&](GenericEvent& record) {
        record.SetIntParam(SECONDS_PARAM,
                           static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
        record.SetStringParam(OFFERED_PARAM, TaserOffered(stage) ? "taser" : "no_option");
        record.SetStringParam(USED_PARAM, tasered ? "taser_used" : "no_taser");
        record.SetStringParam(OUTCOME_PARAM, failed ? "fail" : "success");
    });
}
