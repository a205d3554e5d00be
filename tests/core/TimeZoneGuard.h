#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace CoreTest {

// Puts the process in a fixed-offset time zone (a POSIX TZ text such as "IST-5:30", which is
// five and a half hours east of UTC) and restores the previous one.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) {
        if (const char* old = getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    std::optional<std::string> m_old;
};

}  // namespace CoreTest
