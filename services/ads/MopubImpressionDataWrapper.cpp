/*
 * Tracks one ad from load request to loaded data, with an id and a load time corrected for pauses.
 * StartLoad opens a cycle, the first AdLoaded closes it, and OnPause moves the start time forward
 * in between.
 */
#include "services/ads/MopubImpressionDataWrapper.h"

#include "core/Utils/TimeUtils.h"
#include "platform/device/Guid.h"

#include <algorithm>

namespace ZBAds {

namespace {
MopubImpressionDataWrapper::Clock& ClockSlot() {
    static MopubImpressionDataWrapper::Clock s_clock;
    return s_clock;
}
}  // namespace

void MopubImpressionDataWrapper::SetClock(Clock clock) {
    ClockSlot() = std::move(clock);
}

std::int64_t MopubImpressionDataWrapper::Now() {
    const auto& clock = ClockSlot();
    return clock ? clock() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

void MopubImpressionDataWrapper::StartLoad() {
    m_loadStartTime = Now();
    // Equal times make the load duration 0 until data arrives.
    m_loadedTime = m_loadStartTime;
    m_loaded = false;
    m_impressionData = {};
    m_adUniqueId = Platform::Guid::NewGuid();
}

bool MopubImpressionDataWrapper::AdLoaded(const Platform::Ads::ImpressionData& data) {
    if (m_loaded) return false;
    m_impressionData = data;
    if (m_impressionData.jsonRepresentation.empty())
        m_impressionData.jsonRepresentation = EMPTY_JSON;
    m_loaded = true;
    m_loadedTime = Now();
    // This replaces the id given by StartLoad, so an id read before the data came differs from the
    // one read after.
    m_adUniqueId = Platform::Guid::NewGuid();
    return true;
}

std::string MopubImpressionDataWrapper::GetJsonRepresenation() const {
    return m_loaded ? m_impressionData.jsonRepresentation : std::string();
}

void MopubImpressionDataWrapper::OnPause(bool paused) {
    if (paused) {
        m_paused = true;
        m_lastPauseTime = Now();
        return;
    }
    if (!m_paused) return;
    m_paused = false;
    // Once loaded, the duration is final; moving the start now would shorten it.
    if (m_loaded) return;
    // Only the part of the pause after the load began is load time to leave out.
    const std::int64_t from = std::max(m_lastPauseTime, m_loadStartTime);
    // With a load begun at 1000, a pause at 4000 and a resume at 9000, the start moves to 6000, so
    // data at 10000 gives 4000 ms. The floor of 0 keeps a clock set back during the pause from
    // moving the start earlier.
    m_loadStartTime += std::max<std::int64_t>(0, Now() - from);
}

}  // namespace ZBAds
