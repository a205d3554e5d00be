#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// What an analytics SDK stand-in was asked to do, in order: each call with its arguments as text
// and the engine frame it came in. Tests read it in place of the SDK's servers; with logging on,
// each call is also one log line ("SDK social.LogAppEvent(a, {...}) frame 12").
class SdkCallLog {
public:
    struct Call {
        std::string call;
        std::vector<std::string> args;
        std::int64_t frame = 0;
    };

    explicit SdkCallLog(std::string sdkName) : m_sdkName(std::move(sdkName)) {}

    void Record(std::string_view call, std::vector<std::string> args = {});
    const std::vector<Call>& Calls() const { return m_calls; }
    // How many calls of that name.
    int Count(std::string_view call) const;
    // The last call of that name, or null.
    const Call* Last(std::string_view call) const;
    void Clear() { m_calls.clear(); }

    // Every stand-in's calls go to the log as well (police does this).
    static void SetLogCalls(bool logCalls);

private:
    std::string m_sdkName;
    std::vector<Call> m_calls;
};

}  // namespace Platform
