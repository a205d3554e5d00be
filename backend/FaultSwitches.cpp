/*
 * Keeps the fault switches in the order they were added and works out what they do to each
 * request. A switch is parsed by Fault::FromJson and stored by Add; Take then folds the matching
 * ones into a plan, Delay sleeps for the times in it, and TakeFreeze spends a freeze switch once
 * the request has succeeded. One mutex guards the list, the clear count, the stopping flag and the
 * number of sleepers; Clear and SetStopping wake the sleepers through the condition variable.
 */
#include "backend/FaultSwitches.h"

#include <algorithm>
#include <chrono>

namespace Backend {

namespace {

struct KindEntry {
    FaultKind kind;
    const char* name;
};

// Read both ways: FromJson looks a kind up by name, KindName a name by kind. A kind without an
// entry here cannot be parsed and is written as "status".
constexpr KindEntry KINDS[] = {
    {FaultKind::STATUS, "status"},
    {FaultKind::EMPTY_BODY, "empty_body"},
    {FaultKind::MALFORMED_BODY, "malformed_body"},
    {FaultKind::FREEZE, "freeze_requests"},
    {FaultKind::DELAY, "delay"},
    {FaultKind::DROP_CONNECTION, "drop_connection"},
    {FaultKind::REDIRECT, "redirect"},
    {FaultKind::HOLD_ANSWER, "hold_answer"},
};

bool IsWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

bool ReplacesAnswer(FaultKind kind) {
    return kind != FaultKind::DELAY && kind != FaultKind::FREEZE;
}

// Both comparisons are exact and case-sensitive: a switch for "get" does not match a "GET"
// request.
bool Matches(const Fault& fault, const std::string& method, const std::string& endpoint) {
    const bool anyEndpoint = fault.endpoint.empty() || fault.endpoint == "*";
    return (anyEndpoint || fault.endpoint == endpoint) &&
           (fault.method.empty() || fault.method == method);
}

}  // namespace

const char* FaultSwitches::KindName(FaultKind kind) {
    for (const KindEntry& entry : KINDS) {
        if (entry.kind == kind) return entry.name;
    }
    return "status";
}

// Writes "after_apply" and "after" just for kinds that may have them, since FromJson refuses these
// keys elsewhere, even when false.
nlohmann::json Fault::ToJson() const {
    nlohmann::json out = {{"endpoint", endpoint.empty() ? "*" : endpoint},
                          {"method", method},
                          {"kind", FaultSwitches::KindName(kind)},
                          {"always", always}};
    if (kind == FaultKind::STATUS) out["status"] = status;
    if (kind == FaultKind::DELAY) {
        out["delay_ms"] = delayMs;
        out["after_apply"] = afterApply;
    }
    if (kind == FaultKind::HOLD_ANSWER) out["delay_ms"] = delayMs;
    if (kind == FaultKind::REDIRECT) out["location"] = location;
    if (ReplacesAnswer(kind)) out["after"] = after;
    return out;
}

// Stops at the first bad value. Missing keys keep the defaults of Fault, so {} gives a one-shot
// 503 for every endpoint and method.
std::optional<Fault> Fault::FromJson(const nlohmann::json& value, std::string& error) {
    if (!value.is_object()) {
        error = "a fault is a JSON object";
        return std::nullopt;
    }
    Fault fault;
    // False means present but not a string; a missing key leaves `out` as it was and counts as
    // fine.
    const auto text = [&](const char* key, std::string& out) {
        const auto found = value.find(key);
        if (found == value.end()) return true;
        if (!found->is_string()) return false;
        out = found->get<std::string>();
        return true;
    };
    std::string kind = "status";
    if (!text("endpoint", fault.endpoint) || !text("method", fault.method) || !text("kind", kind)) {
        error = "\"endpoint\", \"method\" and \"kind\" are texts";
        return std::nullopt;
    }
    const auto known = std::find_if(std::begin(KINDS), std::end(KINDS),
                                    [&](const KindEntry& entry) { return kind == entry.name; });
    if (known == std::end(KINDS)) {
        error = "unknown kind \"" + kind + "\"";
        return std::nullopt;
    }
    fault.kind = known->kind;
    if (const auto always = value.find("always"); always != value.end()) {
        if (!always->is_boolean()) {
            error = "\"always\" is a bool";
            return std::nullopt;
        }
        fault.always = always->get<bool>();
    }
    if (const auto status = value.find("status"); status != value.end()) {
        if (!status->is_number_integer() || status->get<int>() < 200 || status->get<int>() > 599) {
            error = "\"status\" is an HTTP status from 200 to 599";
            return std::nullopt;
        }
        fault.status = status->get<int>();
    }
    if (const auto delay = value.find("delay_ms"); delay != value.end()) {
        // Compared as long long before narrowing to int: 4294967297 is refused here, where a
        // 32-bit int would make it 1.
        if (!delay->is_number_integer() || delay->get<long long>() < 0 ||
            delay->get<long long>() > FaultSwitches::MAX_DELAY_MS) {
            error = "\"delay_ms\" is from 0 to 60000";
            return std::nullopt;
        }
        fault.delayMs = delay->get<int>();
    }
    if (const auto after = value.find("after_apply"); after != value.end()) {
        if (!after->is_boolean()) {
            error = "\"after_apply\" is a bool";
            return std::nullopt;
        }
        // Needs `fault.kind`, so the kind has to be parsed before this key.
        if (fault.kind != FaultKind::DELAY) {
            error =
                "\"after_apply\" is for a delay (a switch that replaces the answer takes "
                "\"after\")";
            return std::nullopt;
        }
        fault.afterApply = after->get<bool>();
    }
    if (const auto after = value.find("after"); after != value.end()) {
        if (!after->is_boolean()) {
            error = "\"after\" is a bool";
            return std::nullopt;
        }
        if (!ReplacesAnswer(fault.kind)) {
            error =
                "\"after\" is for kinds that replace the answer (a delay takes \"after_apply\")";
            return std::nullopt;
        }
        fault.after = after->get<bool>();
    }
    if (!text("location", fault.location)) {
        error = "\"location\" is a text";
        return std::nullopt;
    }
    // A missing location is still empty here and fails the prefix check, so a redirect cannot be
    // stored without a target.
    if (fault.kind == FaultKind::REDIRECT &&
        (!IsWebAddress(fault.location) || fault.location.size() > 2048 ||
         fault.location.find_first_of("\r\n") != std::string::npos)) {
        error = "a redirect needs a \"location\" that is an http or https address";
        return std::nullopt;
    }
    return fault;
}

void FaultSwitches::Add(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    Fault copy = fault;
    // A Fault need not come from FromJson, so the range is enforced here too: -5 becomes 0 and
    // 90000 becomes 60000.
    copy.delayMs = std::clamp(copy.delayMs, 0, MAX_DELAY_MS);
    m_faults.push_back(std::move(copy));
}

void FaultSwitches::Clear() {
    {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        // A count rather than a flag: each sleeper compares it with the value it saw at its start,
        // so a clear ends the delays under way and leaves later ones alone, with nothing to reset.
        ++m_clears;
    }
    m_wake.notify_all();
}

std::vector<Fault> FaultSwitches::List() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

bool FaultSwitches::Any() const {
    std::lock_guard lock(m_mutex);
    return !m_faults.empty();
}

// Walks the whole list, as delays after the deciding switch still count. With one-shot DELAY 100,
// STATUS and REDIRECT all matching, the first request gets the 100 ms and the status, and the
// redirect stays for the next one.
FaultPlan FaultSwitches::Take(const std::string& method, const std::string& endpoint) {
    std::lock_guard lock(m_mutex);
    FaultPlan plan;
    bool decided = false;
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        bool used = false;
        if (Matches(*it, method, endpoint)) {
            if (it->kind == FaultKind::DELAY || it->kind == FaultKind::HOLD_ANSWER) {
                const bool after = it->afterApply || it->kind == FaultKind::HOLD_ANSWER;
                int& delay = after ? plan.delayAfterMs : plan.delayMs;
                // Capped at each step, so the sum stays small: 40000 and 30000 give 60000.
                delay = std::min(delay + it->delayMs, MAX_DELAY_MS);
                used = true;
            } else if (!decided) {
                // Leaves `used` false, so the switch stays in the list for TakeFreeze, yet it
                // still decides: a STATUS switch behind it is passed over for this request.
                if (it->kind == FaultKind::FREEZE) {
                    plan.freeze = true;
                } else {
                    plan.answer = *it;
                    used = true;
                }
                decided = true;
            }
        }
        if (used && !it->always) {
            // erase returns the next element, so the loop must not advance again.
            it = m_faults.erase(it);
        } else {
            ++it;
        }
    }
    return plan;
}

// Searches the list afresh, since it may have changed after Take: when two requests both planned
// on a single one-shot freeze, the first to get here takes it and the other gets false.
bool FaultSwitches::TakeFreeze(const std::string& method, const std::string& endpoint) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != FaultKind::FREEZE || !Matches(*it, method, endpoint)) continue;
        if (!it->always) m_faults.erase(it);
        return true;
    }
    return false;
}

void FaultSwitches::Delay(int ms) {
    std::unique_lock lock(m_mutex);
    const std::uint64_t clears = m_clears;
    ++m_delayed;
    // The wait releases the mutex while it sleeps, so other requests and Clear can go on. The
    // condition is tested before sleeping, so a delay begun while stopping returns at once, and a
    // spurious wake goes back to waiting.
    m_wake.wait_for(lock, std::chrono::milliseconds(std::clamp(ms, 0, MAX_DELAY_MS)),
                    [&] { return m_stopping || m_clears != clears; });
    // The wait holds the mutex again when it returns, so the count is changed under it on both
    // sides.
    --m_delayed;
}

void FaultSwitches::SetStopping(bool stopping) {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = stopping;
    }
    // Wakes every sleeper, but one goes on waiting if the flag was set to false and nothing was
    // cleared.
    m_wake.notify_all();
}

int FaultSwitches::Delayed() const {
    std::lock_guard lock(m_mutex);
    return m_delayed;
}

}  // namespace Backend
