#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>

namespace ZBCore::Utils {

// Epoch milliseconds are the one time unit of the services layer: every timestamp and duration
// it stores or sends comes from GetEpochTimeMills.
class TimeUtils {
public:
    static constexpr std::int32_t SECOND = 1000;
    static constexpr std::int32_t MINUTE = 60000;
    static constexpr std::int32_t HOUR = 3600000;
    static constexpr std::int32_t DAY = 86400000;
    static constexpr std::int64_t MS_IN_DAYS = 86400000;

    // A calendar date and time in 100 ns ticks on the UTC time line.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

    static std::int64_t GetEpochTimeMills();
    static std::int64_t GetEpochTimeSeconds();
    // That day at 00:00:01 UTC; 0 when that is not after the epoch or the date does not exist.
    static std::int64_t GetTimeMills(int year, int month, int day);
    // The local offset from UTC in whole hours, truncated toward zero.
    static int GetUTCOffsetHours();
    static DateTime GetDateTimeFromEpochTime(std::int64_t eventTime);
    // "20 August 2021": day without a leading zero, English month name, four-digit year (UTC).
    static std::string GetDateStringFromEpochTime(std::int64_t eventTime);
    // "20.08.21", "5.09.21" (UTC).
    static std::string GetDateStringAsNumberFormatFromEpochTime(std::int64_t eventTime);
    // Today's UTC day of the week (Sunday 0) plus `offset`, folded back into 0..6 once.
    static int GetDayOfTheWeek(int offset = 0);
    // The same for the day holding `epochMills`.
    static int GetDayOfTheWeekAt(std::int64_t epochMills, int offset);
    // Rounded to the nearest millisecond, ties to even.
    static std::int64_t ConvertDateTimeToEpochTime(DateTime date);
    static double MillisecondsToSeconds(std::int64_t ms);

    // The local calendar date and time at `epochMills`, read as if it were UTC (a face value),
    // in epoch milliseconds.
    static std::int64_t ToLocalFaceValue(std::int64_t epochMills);
};

}  // namespace ZBCore::Utils
