#pragma once

namespace ZBAnalytics::Analytics {

class BaseSchema;

// One destination of the typed-event manager's records. The hooks do nothing unless a
// provider needs them; a hook that throws is skipped by the manager for that call.
class BaseProvider {
public:
    virtual ~BaseProvider() = default;

    virtual void StartSession() {}
    virtual void FlushSession() {}
    virtual void LogEventInternal(BaseSchema& /*record*/) {}
    virtual void AppSuspendHasBegun(bool /*suspend*/) {}

    void LogEvent(BaseSchema& record) { LogEventInternal(record); }
};

}  // namespace ZBAnalytics::Analytics
