#pragma once

#include <string>

namespace ZBAnalytics::Analytics {

// The current game session id that every typed record carries. The typed-event manager (a
// layer above) owns the rules that make a new one; it lives here so records built in any layer
// can read it. Memory only: empty at every launch. Main thread.
class AnalyticsSession {
public:
    static std::string& GameSessionID() { return s_gameSessionID; }

private:
    static inline std::string s_gameSessionID;
};

}  // namespace ZBAnalytics::Analytics
