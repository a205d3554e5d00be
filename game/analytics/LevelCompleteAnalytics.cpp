#include "game/analytics/LevelCompleteAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

#include <memory>

using ZBAnalytics::Analytics::GenericEvent;

namespace {

// The open record of the key, named again: a joined record may be a new one.
std::shared_ptr<GenericEvent> Join(std::int32_t key) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    auto record = analytics ? analytics->GetOrJoinEventWithKey<GenericEvent>(key) : nullptr;
    if (record) record->SetEventName(LevelCompleteAnalytics::EVENT_NAME);
    return record;
}

}  // namespace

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
    auto record = std::make_shared<GenericEvent>();
    record->SetEventName(EVENT_NAME);
    record->SetIntParam(LEVEL_PARAM, ZBGameplay::GameProgressManager::CurrentLevel());
    const auto* cosmetics = ZBGameplay::CosmeticManager::Instance();
    record->SetStringParam(COSMETIC_PARAM,
                           cosmetics ? cosmetics->GetClientIDOfCurrentCosmetic() : std::string());
    m_key = analytics->AddEventWithKey(record);
    m_open = true;
}

void LevelCompleteAnalytics::SetMoneyEarned(float money) {
    if (!m_open) return;
    if (auto record = Join(m_key)) {
        record->SetIntParam(MONEY_PARAM, static_cast<std::int32_t>(money));
        record->SetIntParam(SECONDS_PARAM,
                            static_cast<std::int32_t>(Engine::Time::time() - m_startTime));
    }
}

void LevelCompleteAnalytics::LevelComplete(const std::string& button) {
    if (!m_open) return;
    m_open = false;
    if (auto record = Join(m_key)) record->SetStringParam(BUTTON_PARAM, button);
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->CloseEventWithKey<GenericEvent>(m_key);
}
