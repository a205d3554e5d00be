#include "game/analytics/GameRecords.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi.h"
#include "gameplay/economy/GameProgressManager.h"

namespace GameRecords {

using ZBAnalytics::Analytics::GenericEvent;

std::shared_ptr<GenericEvent> NewLevelRecord(const char* eventName, int levelParam) {
    auto record = std::make_shared<GenericEvent>();
    record->SetEventName(eventName);
    record->SetIntParam(levelParam, ZBGameplay::GameProgressManager::CurrentLevel());
    return record;
}

std::shared_ptr<GenericEvent> Join(std::int32_t key, const char* eventName) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    auto record = analytics ? analytics->GetOrJoinEventWithKey<GenericEvent>(key) : nullptr;
    if (record) record->SetEventName(eventName);
    return record;
}

}  // namespace GameRecords
