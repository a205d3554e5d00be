/*
 * Follows a level with one analytics record. GameStarted opens the record and keeps its key and
 * start time, SetMoneyEarned updates it while it is open, and LevelComplete writes the button and
 * closes it. The last two do nothing while no record is open, so earnings must be set before
 * LevelComplete.
 */
#include "game/analytics/LevelCompleteAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi.h"
#include "game/analytics/GameRecords.h"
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
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    m_startTime = Engine::Time::time();
    auto record = GameRecords::NewLevelRecord(EVENT_NAME, LEVEL_PARAM);
    const auto* cosmetics = ZBGameplay::CosmeticManager::Instance();
    record->SetStringParam(COSMETIC_PARAM,
                           cosmetics ? cosmetics->GetClientIDOfCurrentCosmetic() : std::string());
    m_key = analytics->AddEventWithKey(record);
    m_open = true;
}

void LevelCompleteAnalytics::SetMoneyEarned(float money) {
    if (!m_open) return;
    // Money of 3000000000 is stored as 2147483647, the largest 32-bit value.
    if (auto record = GameRecords::Join(m_key, EVENT_NAME)) {
        // A level's earnings can pass what the record's int holds: saturate, never wrap.
        record->SetIntParam(MONEY_PARAM, ZBGameplay::SaturatingMath::ClampToInt32(
                                             ZBGameplay::SaturatingMath::TruncateToInt64(money)));
        // Whole seconds with the fraction dropped: 42.9 becomes 42. LevelComplete does not write
        // this value, so it stays as the last SetMoneyEarned left it.
        record->SetIntParam(SECONDS_PARAM,
                            static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
    }
}

void LevelCompleteAnalytics::LevelComplete(const std::string& button) {
    if (!m_open) return;
    // Cleared first, so a second call for the same level returns above and cannot close the key
    // twice.
    m_open = false;
    if (auto record = GameRecords::Join(m_key, EVENT_NAME))
        record->SetStringParam(BUTTON_PARAM, button);
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->CloseEventWithKey<GenericEvent>(m_key);
}
