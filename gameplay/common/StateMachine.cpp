/*
 * Keeps three parallel callback lists indexed by state number and runs them from Update. SetState
 * only stores the wanted number, so of several requests made between two updates the last one
 * wins, and a callback can ask for a new state without re-entering the machine.
 */
#include "gameplay/common/StateMachine.h"

#include "platform/device/Log.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace ZBGameplay {

StateMachine::StateMachine(int nStates, bool debug) : m_debug(debug) {
    // A negative count becomes 0, so the cast cannot wrap round to a huge size.
    const auto n = static_cast<std::size_t>(std::max(nStates, 0));
    m_onEnterFunc.resize(n);
    m_onExitFunc.resize(n);
    m_onUpdateFunc.resize(n);
}

void StateMachine::RegisterState(int state, Function onEnter, Function onUpdate, Function onExit) {
    if (state < 0 || static_cast<std::size_t>(state) >= m_onEnterFunc.size()) {
        Platform::Log::Warning("gameplay", "StateMachine: state {} is not one of its {} states",
                               state, m_onEnterFunc.size());
        return;
    }
    const auto i = static_cast<std::size_t>(state);
    m_onEnterFunc[i] = std::move(onEnter);
    m_onUpdateFunc[i] = std::move(onUpdate);
    m_onExitFunc[i] = std::move(onExit);
}

void StateMachine::SetState(int state) {
    m_NextState = state;
    if (m_debug) Platform::Log::Info("gameplay", "SET From {} to {}", m_currentState, m_NextState);
}

const StateMachine::Function* StateMachine::Callback(const std::vector<Function>& list,
                                                     int state) const {
    // The starting state −1 ends here, which is why the first change runs no exit callback.
    if (state < 0 || static_cast<std::size_t>(state) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(state)];
}

void StateMachine::Update() {
    m_time += Engine::Time::deltaTime();
    if (m_NextState != m_currentState) {
        // m_NextState is read again after this call, so a SetState made in the exit callback
        // redirects this same change; one made in the enter callback waits for the next Update.
        if (const Function* exit = Callback(m_onExitFunc, m_currentState)) Execute(*exit);
        if (m_debug) Platform::Log::Info("gameplay", "From {} to {}", m_currentState, m_NextState);
        m_lastState = m_currentState;
        m_currentState = m_NextState;
        if (const Function* enter = Callback(m_onEnterFunc, m_currentState)) Execute(*enter);
        // Cleared after enter, so the enter callback still reads the old state's time.
        m_time = 0.0f;
    }
    if (const Function* update = Callback(m_onUpdateFunc, m_currentState)) Execute(*update);
}

}  // namespace ZBGameplay
