/*
 * Rations calls and bytes per address with balances that grow with time up to a burst. Allow lets
 * exempt callers pass, turns the address into a key, finds or starts its allowance under m_mutex,
 * refills it, and then takes the whole cost or nothing. The allowances live in one map of limited
 * size; when it is full, those that have refilled completely are dropped to make room.
 */
#include "backend/RateLimiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>

namespace Backend {

// The rates are divisors in Allow's waiting time, so they are kept above zero. A call burst below
// 1 could never hold the one whole call that Allow asks for.
RateLimiter::RateLimiter(RateLimits limits) : m_limits(limits) {
    m_limits.callsPerMinute = std::max(m_limits.callsPerMinute, 1e-6);
    m_limits.bytesPerMinute = std::max(m_limits.bytesPerMinute, 1e-6);
    m_limits.callBurst = std::max(m_limits.callBurst, 1.0);
    m_limits.byteBurst = std::max(m_limits.byteBurst, 1.0);
}

void RateLimiter::Refill(Allowance& allowance, Clock::time_point now) const {
    const double minutes =
        std::chrono::duration<double, std::ratio<60>>(now - allowance.updated).count();
    // Allow reads the clock before it takes the lock, so a thread that had to wait can bring a
    // time older than `updated`; the allowance then stays as it is.
    if (minutes <= 0) return;
    allowance.calls =
        std::min(m_limits.callBurst, allowance.calls + minutes * m_limits.callsPerMinute);
    allowance.bytes =
        std::min(m_limits.byteBurst, allowance.bytes + minutes * m_limits.bytesPerMinute);
    allowance.updated = now;
}

// Needs m_mutex held. Refills before it compares, since a quiet address's stored balance is as old
// as its last call.
void RateLimiter::ForgetFullLocked(Clock::time_point now) {
    // A full allowance is what a new address starts with, so forgetting it changes nothing.
    for (auto it = m_allowances.begin(); it != m_allowances.end();) {
        Refill(it->second, now);
        if (it->second.calls >= m_limits.callBurst && it->second.bytes >= m_limits.byteBurst) {
            it = m_allowances.erase(it);
        } else {
            ++it;
        }
    }
}

std::string RateLimiter::AddressKey(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        return address;
    }
    // An IPv4 peer seen through an IPv6 socket gets the same key as its plain dotted form.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        return text;
    }
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return address;
    std::fill(std::begin(v6.s6_addr) + 8, std::end(v6.s6_addr), 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

bool RateLimiter::Allow(const std::string& address, std::size_t bytes,
                        std::chrono::seconds& retryAfter) {
    if (!m_limits.enabled) return true;
    if (m_limits.exemptLoopback && (address.rfind("127.", 0) == 0 || address == "::1" ||
                                    address.rfind("::ffff:127.", 0) == 0)) {
        return true;
    }
    const std::string key = AddressKey(address);
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    auto found = m_allowances.find(key);
    if (found == m_allowances.end()) {
        if (m_allowances.size() >= m_limits.maxAddresses) ForgetFullLocked(now);
        if (m_allowances.size() >= m_limits.maxAddresses) {
            // Too many addresses are busy at once: the newcomers wait for some to calm down.
            retryAfter = std::chrono::seconds(60);
            return false;
        }
        found =
            m_allowances.emplace(key, Allowance{m_limits.callBurst, m_limits.byteBurst, now}).first;
    }
    Allowance& allowance = found->second;
    Refill(allowance, now);
    // A call larger than the burst waits for a full allowance, not for ever.
    const double cost = std::min(static_cast<double>(bytes), m_limits.byteBurst);
    if (allowance.calls >= 1 && allowance.bytes >= cost) {
        allowance.calls -= 1;
        allowance.bytes -= cost;
        return true;
    }
    // Minutes until the lacking part is refilled. The longer wait counts, rounded up to whole
    // seconds and at least 1: lacking 8 MiB at 16 MiB a minute is 0.5 minutes, so 30 s.
    const double callWait =
        allowance.calls >= 1 ? 0 : (1 - allowance.calls) / m_limits.callsPerMinute;
    const double byteWait =
        allowance.bytes >= cost ? 0 : (cost - allowance.bytes) / m_limits.bytesPerMinute;
    retryAfter = std::chrono::seconds(std::max<long long>(
        1, static_cast<long long>(std::ceil(std::max(callWait, byteWait) * 60))));
    return false;
}

}  // namespace Backend
