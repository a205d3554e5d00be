/*
 * Plays a queue of promotion stages and turns what each stage reports into analytics records and
 * owner callbacks. m_stages owns the stages, while m_stateList holds plain pointers to those still
 * to come. GetCurrentState takes one off the front, ChangeState starts it, and the stage answers
 * through the delegate methods, which advance the queue or end the show. Records carry the current
 * indices, so the handlers send before they change anything.
 */
#include "services/promotion/XPromoStateMachineManager.h"

#include "core/Analytics/AdTouchesSchema.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

namespace ZBXPromo::UI {

// Callbacks can run before this constructor returns: an empty list fails here, and a stage may end
// inside its OnStart.
XPromoStateMachineManager::XPromoStateMachineManager(
    std::string appAdId, std::string adUniqueId,
    std::vector<std::unique_ptr<XPromoState>> listState, Callback failed, Callback skipped,
    Callback finished, Callback clicked)
    : m_stages(std::move(listState)),
      m_skipped(std::move(skipped)),
      m_finished(std::move(finished)),
      m_failed(std::move(failed)),
      m_clicked(std::move(clicked)),
      m_appAdId(std::move(appAdId)),
      m_adUniqueId(std::move(adUniqueId)) {
    for (const auto& stage : m_stages) {
        // Null entries are left out, so a list of nothing but nulls counts as empty.
        if (stage) m_stateList.push_back(stage.get());
    }
    if (!m_stateList.empty()) {
        ChangeState(GetCurrentState());
    } else if (m_failed) {
        m_failed();
    }
}

XPromoStateMachineManager::~XPromoStateMachineManager() {
    for (const auto& stage : m_stages) {
        if (stage && stage->delegate() == this) stage->SetDelegate(nullptr);
    }
}

// With stages A, B and C, the first call returns A with B as next and index 1; the third returns C
// with no next and index 3.
XPromoState* XPromoStateMachineManager::GetCurrentState() {
    m_currentState = nullptr;
    if (!m_stateList.empty()) {
        m_currentState = m_stateList.front();
        m_nextState = m_stateList.size() > 1 ? m_stateList[1] : nullptr;
        m_stateList.erase(m_stateList.begin());
    }
    ++m_stateIndex;
    return m_currentState;
}

void XPromoStateMachineManager::ChangeState(XPromoState* startingState) {
    if (startingState) {
        m_currentState = startingState;
        startingState->SetDelegate(this);
        // The partition starts before the stage does: a stage may end inside OnStart.
        m_statePreliminaryIndex = 0;
        startingState->OnStart();
        return;
    }
    m_statePreliminaryIndex = 0;
    if (m_failed) m_failed();
}

void XPromoStateMachineManager::SendTouches(const std::string& base64) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::AdTouchesSchema>(
            m_appAdId, m_adUniqueId, base64, m_stateIndex, m_statePreliminaryIndex));
    }
}

void XPromoStateMachineManager::OnSkipped(const std::string& base64) {
    SendTouches(base64);
    if (m_nextState) {
        ChangeState(GetCurrentState());
    } else {
        m_currentState = nullptr;
        if (m_finished) m_finished();
    }
}

void XPromoStateMachineManager::OnStageExit(const std::string& base64) {
    SendTouches(base64);
    // Cleared before the callback, which therefore sees no current stage.
    m_currentState = nullptr;
    m_nextState = nullptr;
    m_stateList.clear();
    if (m_finished) m_finished();
}

void XPromoStateMachineManager::OnStageFailed(const std::string& base64) {
    SendTouches(base64);
    m_currentState = nullptr;
    m_nextState = nullptr;
    m_stateList.clear();
    if (m_failed) m_failed();
}

void XPromoStateMachineManager::OnUrlOpened(const std::string& base64) {
    SendTouches(base64);
    // Raised after sending: two clicks and then a skip send 0, 1 and 2.
    ++m_statePreliminaryIndex;
    if (m_clicked) m_clicked();
}

}  // namespace ZBXPromo::UI
