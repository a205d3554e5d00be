#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ZBGameplay {

// A state machine over the values 0 … n−1 of an enumeration. SetState only
// asks; the owner calls Update once per frame, which makes the change (exit
// of the old state, enter of the new one) and then runs the current state's
// update, so a new state's enter and first update come in the same frame.
// Asking for the current state changes nothing. With debug on, requests and
// changes are logged. Main thread only.
class StateMachine {
public:
    using Function = std::function<void()>;

    // An enumeration value whose number is the count of states (a COUNT member).
    template <class E>
    requires std::is_enum_v<E>
    explicit StateMachine(E nStates) : StateMachine(static_cast<int>(nStates), false) {}
    StateMachine(int nStates, bool debug);

    template <class E>
    requires std::is_enum_v<E>
    void RegisterState(E state, Function onEnter, Function onUpdate, Function onExit) {
        RegisterState(static_cast<int>(state), std::move(onEnter), std::move(onUpdate),
                      std::move(onExit));
    }
    // A state outside 0 … n−1 is refused (logged).
    void RegisterState(int state, Function onEnter, Function onUpdate, Function onExit);

    template <class E>
    requires std::is_enum_v<E>
    void SetState(E state) { SetState(static_cast<int>(state)); }
    void SetState(int state);

    template <class E>
    requires std::is_enum_v<E>
    bool IsState(E state) const { return m_currentState == static_cast<int>(state); }
    // −1 before the first change.
    int GetState() const { return m_currentState; }
    // −1 before the first change.
    int GetLastState() const { return m_lastState; }
    // Scaled seconds since the current state was entered.
    float GetStateTime() const { return m_time; }

    void Update();
    static void Execute(const Function& f) {
        if (f) f();
    }

private:
    const Function* Callback(const std::vector<Function>& list, int state) const;

    int m_currentState = -1;
    int m_NextState = -1;
    int m_lastState = -1;
    bool m_debug = false;
    std::vector<Function> m_onEnterFunc;
    std::vector<Function> m_onExitFunc;
    std::vector<Function> m_onUpdateFunc;
    float m_time = 0.0f;
};

}  // namespace ZBGameplay
