/*
 * Converts between epoch milliseconds, calendar dates, 100 ns ticks and local time. Calendar work
 * is done in UTC through std::chrono, while the hour offset and the face value ask localtime_r for
 * the system's zone. The functions share no state, and those that need the present moment read the
 * system clock on every call.
 */
#include "core/Utils/TimeUtils.h"

#include <fmt/format.h>

#include <ctime>

namespace ZBCore::Utils {

namespace {

using namespace std::chrono;

constexpr const char* MONTH_NAMES[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// Flooring instead of truncating keeps times before the epoch on the right day: -1 ms gives 31
// December 1969.
year_month_day UtcDate(std::int64_t eventTime) {
    return year_month_day(floor<days>(sys_time<milliseconds>(milliseconds(eventTime))));
}

}  // namespace

std::int64_t TimeUtils::GetEpochTimeMills() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t TimeUtils::GetEpochTimeSeconds() {
    return GetEpochTimeMills() / 1000;
}

std::int64_t TimeUtils::GetTimeMills(int year, int month, int day) {
    const year_month_day date{std::chrono::year(year),
                              std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // The ranges are checked on the ints, since std::chrono::month and day hold only small
    // unsigned values and 257 might not survive the conversion. date.ok() then refuses days such
    // as 30 February.
    if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok()) return 0;
    const std::int64_t ms =
        duration_cast<milliseconds>(sys_days(date).time_since_epoch()).count() + SECOND;
    return ms > 0 ? ms : 0;
}

int TimeUtils::GetUTCOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff / 3600);  // division truncates toward zero
}

TimeUtils::DateTime TimeUtils::GetDateTimeFromEpochTime(std::int64_t eventTime) {
    return DateTime(duration_cast<Ticks>(milliseconds(eventTime)));
}

std::string TimeUtils::GetDateStringFromEpochTime(std::int64_t eventTime) {
    const year_month_day date = UtcDate(eventTime);
    return fmt::format("{} {} {:04}", static_cast<unsigned>(date.day()),
                       MONTH_NAMES[static_cast<unsigned>(date.month()) - 1],
                       static_cast<int>(date.year()));
}

std::string TimeUtils::GetDateStringAsNumberFormatFromEpochTime(std::int64_t eventTime) {
    const year_month_day date = UtcDate(eventTime);
    const int year = static_cast<int>(date.year());
    // The second remainder keeps the year digits non-negative: year -5 gives -5, then 95.
    return fmt::format("{}.{:02}.{:02}", static_cast<unsigned>(date.day()),
                       static_cast<unsigned>(date.month()), ((year % 100) + 100) % 100);
}

int TimeUtils::GetDayOfTheWeek(int offset) {
    return GetDayOfTheWeekAt(GetEpochTimeMills(), offset);
}

int TimeUtils::GetDayOfTheWeekAt(std::int64_t epochMills, int offset) {
    const weekday today{floor<days>(sys_time<milliseconds>(milliseconds(epochMills)))};
    // One fold is enough for offsets from -7 to 7: Saturday (6) plus 3 is 9, which becomes 2,
    // Tuesday.
    int day = static_cast<int>(today.c_encoding()) + offset;
    if (day >= 7) {
        day -= 7;
    } else if (day < 0) {
        day += 7;
    }
    return day;
}

std::int64_t TimeUtils::ConvertDateTimeToEpochTime(DateTime date) {
    // 15000 ticks are 1.5 ms and give 2; 25000 ticks are 2.5 ms and also give 2.
    return round<milliseconds>(date.time_since_epoch()).count();
}

double TimeUtils::MillisecondsToSeconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

// Uses the offset in force at that moment, summer time included: at UTC+2 the result is 7,200,000
// higher. If the lookup fails, the input comes back unchanged.
std::int64_t TimeUtils::ToLocalFaceValue(std::int64_t epochMills) {
    const std::time_t seconds =
        static_cast<std::time_t>(floor<std::chrono::seconds>(milliseconds(epochMills)).count());
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return epochMills;
    return epochMills + static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace ZBCore::Utils
