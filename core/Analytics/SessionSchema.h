#pragma once

#include "core/Analytics/Schemas.h"

namespace ZBAnalytics::Analytics {

// A game session's start (on resume) or end (on pause), logged by the typed-event manager.
class SessionSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "app_session";

    enum class State : int { STARTED = 0, ENDED = 1 };

    explicit SessionSchema(State state) : ClosedSchema(EVENT_NAME), m_state(state) {
        SetDictValue<P::AppActionContext>(state == State::STARTED ? "STARTED" : "ENDED");
    }

    State GetState() const { return m_state; }

private:
    State m_state;
};

}  // namespace ZBAnalytics::Analytics
