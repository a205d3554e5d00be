/*
 * Imitates the attribution SDK on the engine's unscaled clock. Start sets a due time, Poll
 * compares it with the current time, and RaiseStarted tells the listener; the other calls mostly
 * store their value and write the call log.
 */
#include "platform/analytics/AttributionSdk.h"

#include "platform/engine/Time.h"

#include <nlohmann/json.hpp>

#include <random>

namespace Platform {

ScriptedAttributionSdk::ScriptedAttributionSdk(std::int64_t startedAfterMs, std::uint64_t seed)
    : m_startedAfterMs(startedAfterMs) {
    // The SDK's ids are an epoch-millisecond time and a random number.
    std::mt19937_64 random(seed);
    // The time part falls between 1600000000000 and 1699999999999. It is drawn before the number
    // after the dash, and swapping the two draws would change the id a seed gives.
    const std::uint64_t ms = 1'600'000'000'000ULL + random() % 100'000'000'000ULL;
    m_deviceId =
        std::to_string(ms) + "-" + std::to_string(random() % 10'000'000'000'000'000'000ULL);
}

void ScriptedAttributionSdk::Init(const std::string& devKey, const std::string& appId,
                                  IAttributionCallbacks* callbacks) {
    // Kept as a plain pointer and not owned, so the caller manages its lifetime.
    m_callbacks = callbacks;
    m_log.Record("Init", {devKey.empty() ? "no key" : "key set", appId});
}

void ScriptedAttributionSdk::Start() {
    m_log.Record("Start");
    m_started = true;
    // With a delay of 500, a Start at 2000 ms is due at 2500 ms. A delay of 0 still waits for the
    // next Poll, and a negative one sets no due time.
    if (m_startedAfterMs >= 0)
        m_startedDueMs =
            Engine::Time::unscaledTimeAsDouble() * 1000.0 + static_cast<double>(m_startedAfterMs);
}

void ScriptedAttributionSdk::Poll(double nowMs) {
    if (m_startedDueMs && nowMs >= *m_startedDueMs) RaiseStarted();
}

void ScriptedAttributionSdk::RaiseStarted() {
    // Cleared before the listener runs, so one Start gives one polled notice and a Start made
    // inside the listener keeps its new due time.
    m_startedDueMs.reset();
    m_log.Record("Started");
    if (m_listener) m_listener(200, "started");
}

void ScriptedAttributionSdk::Stop(bool stop) {
    m_log.Record("Stop", {stop ? "true" : "false"});
    m_stopped = stop;
}

void ScriptedAttributionSdk::SetCustomerUserId(const std::string& id) {
    m_customerUserId = id;
    m_log.Record("SetCustomerUserId", {id});
}

void ScriptedAttributionSdk::SendEvent(const std::string& name, const Map& values) {
    // Gives "{a=1, b=2}" in key order; a size above 1 means an entry already follows the brace.
    std::string text = "{";
    for (const auto& [key, value] : values)
        text += (text.size() > 1 ? ", " : "") + key + "=" + value;
    m_log.Record("SendEvent", {name, text + "}"});
}

void ScriptedAttributionSdk::Log(const std::string& tag, const std::string& text) {
    m_log.Record("Log", {tag, text});
}

IAttributionSdk::Map ScriptedAttributionSdk::CallbackTextToMap(const std::string& text) {
    m_log.Record("CallbackTextToMap", {text});
    Map map;
    // The false turns off parse exceptions: bad text yields a discarded value, which is no object,
    // so the result is an empty map.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return map;
    for (const auto& [key, value] : parsed.items())
        map[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return map;
}

}  // namespace Platform
