#pragma once

#include "services/promotion/XPromoState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBXPromo::UI {

// Runs the stages of one show, one after the other: a skip or the end of a duration starts
// the next stage (the last one finishes the show), a close finishes it at once, and a click
// keeps the stage and reports it. Every end and click sends the stage's touches record.
//
// The machine keeps every stage alive until it goes, since a stage's own handlers are on
// the stack when it ends the show.
class XPromoStateMachineManager final : public XPromoState::IDelegate {
public:
    using Callback = std::function<void()>;

    // Starts the first stage, or reports `failed` when there is none.
    XPromoStateMachineManager(std::string appAdId, std::string adUniqueId,
                              std::vector<std::unique_ptr<XPromoState>> listState, Callback failed,
                              Callback skipped, Callback finished, Callback clicked);
    ~XPromoStateMachineManager() override;
    XPromoStateMachineManager(const XPromoStateMachineManager&) = delete;
    XPromoStateMachineManager& operator=(const XPromoStateMachineManager&) = delete;

    // Takes the next stage off the list (none when it is empty) and counts it.
    XPromoState* GetCurrentState();
    void ChangeState(XPromoState* startingState);

    // A skip or a duration's end: the next stage, or the end of the show.
    void OnSkipped(const std::string& base64);
    // The delegate's click and close are the machine's own.
    void OnUrlOpened(const std::string& base64) override;
    void OnStageExit(const std::string& base64) override;
    void OnStageSkipped(const std::string& appData) override { OnSkipped(appData); }
    // A stage that cannot be shown ends the show as failed.
    void OnStageFailed(const std::string& base64) override;

    XPromoState* currentState() const { return m_currentState; }
    int stateIndex() const { return m_stateIndex; }
    int statePreliminaryIndex() const { return m_statePreliminaryIndex; }

private:
    void SendTouches(const std::string& base64);

    std::vector<std::unique_ptr<XPromoState>> m_stages;
    std::vector<XPromoState*> m_stateList;
    XPromoState* m_currentState = nullptr;
    XPromoState* m_nextState = nullptr;
    Callback m_skipped;
    Callback m_finished;
    Callback m_failed;
    Callback m_clicked;
    std::string m_appAdId;
    std::string m_adUniqueId;
    int m_stateIndex = 0;
    int m_statePreliminaryIndex = 0;
};

}  // namespace ZBXPromo::UI
