/*
 * Turns hub events into one record per chase. A start or a finished restart opens the keyed record
 * and stores the clock, a crash only sets a flag, and the chase's end, a skip or a coming restart
 * closes it. Duration and outcome are worked out while closing, from the stored time and the two
 * flags. Neither flag is reset here, so a new chase relies on a fresh component.
 */
#include "game/chase/CarChaseAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

using ZBAnalytics::Analytics::GenericEvent;

void CarChaseAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<CarChaseAnalytics>(TYPE_NAME);
}

// A chase that was first crashed and then skipped reports "fail_skipped", so the crash is not lost
// behind the skip.
const char* CarChaseAnalytics::Outcome(bool crashed, bool skipped) {
    if (crashed) return skipped ? "fail_skipped" : "fail";
    return skipped ? "skipped" : "success";
}

void CarChaseAnalytics::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &CarChaseAnalytics::StartCarChase);
    GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(this,
                                                            &CarChaseAnalytics::RestartedCarChase);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(this,
                                                              &CarChaseAnalytics::SkippedCarChase);
    GameplayEvents::PlayerCrashedEvent.Subscribe(this, &CarChaseAnalytics::PlayerCrashed);
    GameplayEvents::LevelComplete.Subscribe(this, &CarChaseAnalytics::ChaseEnded);
    GameplayEvents::RestartingDrivingMinigameEvent.Subscribe(this, &CarChaseAnalytics::ChaseEnded);
}

// Mirrors OnCreate pair by pair; a subscription added there needs its counterpart here.
void CarChaseAnalytics::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &CarChaseAnalytics::StartCarChase);
    GameplayEvents::RestartedDrivingMinigameEvent.Unsubscribe(
        this, &CarChaseAnalytics::RestartedCarChase);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &CarChaseAnalytics::SkippedCarChase);
    GameplayEvents::PlayerCrashedEvent.Unsubscribe(this, &CarChaseAnalytics::PlayerCrashed);
    GameplayEvents::LevelComplete.Unsubscribe(this, &CarChaseAnalytics::ChaseEnded);
    GameplayEvents::RestartingDrivingMinigameEvent.Unsubscribe(this,
                                                               &CarChaseAnalytics::ChaseEnded);
}

void CarChaseAnalytics::StartCarChase() {
    // The police scene is the one being played (or loading): no chase will end this record.
    if (!Zembra::GetBool(BucketGameplay::IN_DRIVING_SCENE, true)) return;
    // The clock is stored only when Open() returns true, so a refused open leaves the start time
    // of the running record alone.
    if (m_record.Open()) m_startTime = Engine::Time::time();
}

void CarChaseAnalytics::RestartedCarChase() {
    StartCarChase();
}

void CarChaseAnalytics::SkippedCarChase() {
    // Set before the close so that the outcome written into the record counts the skip.
    m_skipped = true;
    CarChaseEnded();
}

void CarChaseAnalytics::PlayerCrashed() {
    // The record stays open: a skip may still follow and turn "fail" into "fail_skipped".
    m_crashed = true;
}

void CarChaseAnalytics::ChaseEnded() {
    CarChaseEnded();
}

void CarChaseAnalytics::CarChaseEnded() {
    m_record.Close([this](GenericEvent& record) {
        // The cast drops the fraction: a start at 12.5 and a close at 75.25 give 62.75, recorded
        // as 62.
        record.SetIntParam(SECONDS_PARAM,
                           static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
        record.SetStringParam(OUTCOME_PARAM, Outcome(m_crashed, m_skipped));
    });
}
