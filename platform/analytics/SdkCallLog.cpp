/*
 * Stores each SDK call with its arguments and frame, and can echo it to the device log. One atomic
 * switch serves all the logs, while the stored calls belong to each object.
 */
#include "platform/analytics/SdkCallLog.h"

#include "platform/device/Log.h"
#include "platform/engine/Time.h"

#include <atomic>

namespace Platform {

namespace {
std::atomic<bool> s_logCalls{false};
}

void SdkCallLog::SetLogCalls(bool logCalls) {
    s_logCalls = logCalls;
}

void SdkCallLog::Record(std::string_view call, std::vector<std::string> args) {
    Call entry{std::string(call), std::move(args), Engine::Time::frameCount()};
    if (s_logCalls) {
        std::string line = "SDK " + m_sdkName + "." + entry.call + "(";
        for (std::size_t i = 0; i < entry.args.size(); ++i)
            line += (i ? ", " : "") + entry.args[i];
        // The format adds the closing bracket, as in "SDK social.ActivateApp() frame 12". The echo
        // must come before the entry is moved into the list.
        Log::Info("SDK", "{}) frame {}", line, entry.frame);
    }
    m_calls.push_back(std::move(entry));
}

int SdkCallLog::Count(std::string_view call) const {
    int n = 0;
    for (const Call& c : m_calls)
        if (c.call == call) ++n;
    return n;
}

const SdkCallLog::Call* SdkCallLog::Last(std::string_view call) const {
    // Searches from the newest call back. The pointer returned is good only until the next Record
    // or Clear.
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->call == call) return &*it;
    return nullptr;
}

}  // namespace Platform
