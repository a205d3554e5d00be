#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Backend {

enum class FaultKind {
    STATUS,           // answer with `status` and an error body
    EMPTY_BODY,       // HTTP 200, no body
    MALFORMED_BODY,   // HTTP 200, a body that is not JSON
    FREEZE,           // the normal answer, with "freeze_requests" in "extra_data"
    DELAY,            // wait `delayMs`, then go on (with `afterApply`: answer that late)
    DROP_CONNECTION,  // close the connection with no answer at all
    REDIRECT,         // 302 to `location`, nothing applied
    HOLD_ANSWER,      // apply the request, then hold its answer `delayMs` (a lost answer)
};

struct Fault {
    std::string endpoint = "*";  // "bank", "users", "xpromo/query", ... ; "*" or "" for all
    std::string method;          // "GET", "POST", "PUT"; empty for any
    FaultKind kind = FaultKind::STATUS;
    int status = 503;
    int delayMs = 0;
    bool always = false;  // false: fires once, then is removed
    // DELAY: the request is applied at once and only its answer waits, as when an answer is
    // lost on the way after the service took the request.
    bool afterApply = false;
    // STATUS, EMPTY_BODY, MALFORMED_BODY, DROP_CONNECTION, REDIRECT: the call is applied
    // first and only its answer is replaced, as when the answer is lost on the way.
    bool after = false;
    std::string location{};  // REDIRECT: an http or https address

    nlohmann::json ToJson() const;
    // Nullopt (and `error` set) for an unknown kind or an out-of-range value.
    static std::optional<Fault> FromJson(const nlohmann::json& value, std::string& error);
};

// What the matching switches ask of one request.
struct FaultPlan {
    int delayMs = 0;              // before the request is handled
    int delayAfterMs = 0;         // after it was handled, before the answer goes
    std::optional<Fault> answer;  // STATUS, EMPTY_BODY, MALFORMED_BODY, DROP_CONNECTION, REDIRECT
                                  // (with `after`: replaces the answer of the applied call)
    bool freeze = false;          // a freeze switch is first: TakeFreeze once the answer is known
};

// Switches that make the service misbehave on purpose, for client tests. Thread-safe.
class FaultSwitches {
public:
    static constexpr int MAX_DELAY_MS = 60000;

    void Add(const Fault& fault);
    // Removes every switch and ends the delays under way, so a test that clears its
    // switches gets its requests answered now.
    void Clear();
    std::vector<Fault> List() const;
    bool Any() const;
    // Consumes the one-shot switches it uses. Delays add up; the first switch that replaces
    // or marks the answer wins. A freeze switch is only looked at, not used up: a refused
    // request must not spend it.
    FaultPlan Take(const std::string& method, const std::string& endpoint);
    // For a request that succeeded: uses up the first matching freeze switch. True when the
    // answer is to carry "freeze_requests".
    bool TakeFreeze(const std::string& method, const std::string& endpoint);

    // Sleeps up to `ms`; ends early on Clear and while stopping.
    void Delay(int ms);
    // While set, delays end at once (the service is stopping).
    void SetStopping(bool stopping);
    // Requests now waiting in a delay.
    int Delayed() const;

    static const char* KindName(FaultKind kind);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Fault> m_faults;
    std::uint64_t m_clears = 0;
    bool m_stopping = false;
    int m_delayed = 0;
};

}  // namespace Backend
