#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace Backend {

// What one address may send through the calls that need no signature: a steady rate per
// minute, and the most it may send at once after a quiet spell (a minute's worth).
struct RateLimits {
    double callsPerMinute = 600;
    double callBurst = 600;
    double bytesPerMinute = 16.0 * 1024 * 1024;
    double byteBurst = 16.0 * 1024 * 1024;
    std::size_t maxAddresses = 10000;  // addresses tracked at once
    // Calls from this machine pass unlimited: local tests and tools share one address.
    bool exemptLoopback = true;
    // Off: every call passes.
    bool enabled = true;
};

// Per-address allowances that refill with time (a token bucket each for calls and bytes).
// Thread-safe.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(RateLimits limits = {});

    // True, and the call and its bytes taken from the address's allowance, when it may go
    // on; false (nothing taken) with `retryAfter` set to when it may try again.
    bool Allow(const std::string& address, std::size_t bytes, std::chrono::seconds& retryAfter);

    const RateLimits& Limits() const { return m_limits; }

    // The peer an allowance belongs to: an IPv4 address as it stands, an IPv6 one by its /64
    // (one host is given a whole /64, so a full address would let it escape).
    static std::string AddressKey(const std::string& address);

private:
    struct Allowance {
        double calls = 0;
        double bytes = 0;
        Clock::time_point updated;
    };

    void Refill(Allowance& allowance, Clock::time_point now) const;
    void ForgetFullLocked(Clock::time_point now);

    RateLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, Allowance> m_allowances;
};

}  // namespace Backend
