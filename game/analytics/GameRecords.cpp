/*
 * Keeps one analytics record reachable by key from Open to Close. Open adds the record to the
 * analytics manager and stores the key it gets back; Update and Close find the record again by
 * that key through FillJoined. The open flag decides whether either may touch the manager.
 */
#include "game/analytics/GameRecords.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "gameplay/economy/GameProgressManager.h"

#include <memory>

namespace GameRecords {

using ZBAnalytics::Analytics::GenericEvent;

// Keeps the pointer, not a copy, so eventName must outlive this object, as a string literal does.
KeyedRecord::KeyedRecord(const char* eventName, int levelParam)
    : m_eventName(eventName), m_levelParam(levelParam) {}

bool KeyedRecord::Open(const Fill& fill) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return false;
    auto record = std::make_shared<GenericEvent>();
    record->SetEventName(m_eventName);
    record->SetIntParam(m_levelParam, ZBGameplay::GameProgressManager::CurrentLevel());
    if (fill) fill(*record);
    m_key = analytics->AddEventWithKey(record);
    m_open = true;
    return true;
}

void KeyedRecord::Update(const Fill& fill) {
    if (m_open) FillJoined(fill);
}

bool KeyedRecord::Close(const Fill& fill) {
    if (!m_open) return false;
    // Cleared before analytics is looked up, so the record counts as closed, and true is returned,
    // even when analytics is gone.
    m_open = false;
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return true;
    FillJoined(fill);
    analytics->CloseEventWithKey<GenericEvent>(m_key);
    return true;
}

// A joined record may be a new one, and a new one has no name: it is named again.
void KeyedRecord::FillJoined(const Fill& fill) const {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    auto record = analytics ? analytics->GetOrJoinEventWithKey<GenericEvent>(m_key) : nullptr;
    if (!record) return;
    record->SetEventName(m_eventName);
    if (fill) fill(*record);
}

}  // namespace GameRecords
