/*
 * Fills one keyed record per play of a level: the game's start opens it, the level-complete screen
 * adds money and seconds, and the settling button closes it. The seconds are counted from the
 * start time taken at opening, so the calls belong in that order.
 */
#include "game/flow/LevelCompleteAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/economy/SaturatingMath.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

using ZBAnalytics::Analytics::GenericEvent;

void LevelCompleteAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<LevelCompleteAnalytics>(TYPE_NAME);
}

void LevelCompleteAnalytics::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &LevelCompleteAnalytics::GameStarted);
}

void LevelCompleteAnalytics::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &LevelCompleteAnalytics::GameStarted);
}

void LevelCompleteAnalytics::GameStarted() {
    const bool opened = m_record.Open([](GenericEvent& record) {
        // Without a cosmetic manager the parameter is still set, to an empty string.
        const auto* cosmetics = ZBGameplay::CosmeticManager::Instance();
        record.SetStringParam(
            COSMETIC_PARAM, cosmetics ? cosmetics->GetClientIDOfCurrentCosmetic() : std::string());
    });
    // When Open returns false the earlier start time stays.
    if (opened) m_startTime = Engine::Time::time();
}

void LevelCompleteAnalytics::SetMoneyEarned(float money) {
    m_record.Update([&](GenericEvent& record) {
        // A level's earnings can pass what the record's int holds: saturate, never wrap.
        record.SetIntParam(MONEY_PARAM, ZBGameplay::SaturatingMath::ClampToInt32(
                                            ZBGameplay::SaturatingMath::TruncateToInt64(money)));
        // Whole seconds, cut toward zero: a start at 12.5 and a screen at 75.0 give 62.
        record.SetIntParam(SECONDS_PARAM,
                           static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
    });
}

void LevelCompleteAnalytics::LevelComplete(const std::string& button) {
    m_record.Close([&](GenericEvent& record) { record.SetStringParam(BUTTON_PARAM, button); });
}
