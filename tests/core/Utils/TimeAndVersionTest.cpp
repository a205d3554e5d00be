/*
 * Pins date arithmetic, date texts, time zone offsets and version comparison to exact values. The
 * time tests feed epoch milliseconds or ticks to TimeUtils, and the offset test sets a zone for
 * one scope at a time, so results do not hang on the machine's own zone. The version tests cut a
 * dotted version to a depth and compare pairs part by part, including missing and non-numeric
 * parts.
 */
#include "core/Utils/Application.h"
#include "core/Utils/BuildTime.h"
#include "core/Utils/TimeUtils.h"
#include "platform/device/Log.h"
#include "tests/core/TimeZoneGuard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace ZBCore::Utils;

constexpr std::int64_t SUNDAY_NOON = 1629633600000;      // 2021-08-22 12:00 UTC
constexpr std::int64_t FRIDAY_LATE = 1629500400000;      // 2021-08-20 23:00 UTC
constexpr std::int64_t FIFTH_SEPTEMBER = 1630800000000;  // 2021-09-05 00:00 UTC

TEST(TimeUtilsTest, CalendarDaysAtOneSecondPastMidnight) {
    // One day is 86400 seconds, and the extra second past midnight makes 86401, times 1000.
    EXPECT_EQ(TimeUtils::GetTimeMills(1970, 1, 2), 86401000);
    EXPECT_EQ(TimeUtils::GetTimeMills(1970, 1, 1), 1000);
    // The day before the epoch would come out negative and is given as 0, as are impossible dates.
    // Valid days from 1970 on start at 1000, so 0 is free to mean no usable date.
    EXPECT_EQ(TimeUtils::GetTimeMills(1969, 12, 31), 0);
    EXPECT_EQ(TimeUtils::GetTimeMills(2021, 8, 20), 1629417601000);
    // No such day.
    EXPECT_EQ(TimeUtils::GetTimeMills(2021, 2, 29), 0);
    EXPECT_EQ(TimeUtils::GetTimeMills(2021, 13, 1), 0);
}

TEST(TimeUtilsTest, DayOfTheWeekFoldsOnce) {
    EXPECT_EQ(TimeUtils::GetDayOfTheWeekAt(SUNDAY_NOON, 0), 0);
    // The offset counts days and Sunday is 0: 0 - 1 is -1, and adding 7 gives 6, Saturday.
    EXPECT_EQ(TimeUtils::GetDayOfTheWeekAt(SUNDAY_NOON, -1), 6);
    EXPECT_EQ(TimeUtils::GetDayOfTheWeekAt(FRIDAY_LATE, 0), 5);
    // Friday is 5, and 5 + 3 = 8 folds to 1, Monday.
    EXPECT_EQ(TimeUtils::GetDayOfTheWeekAt(FRIDAY_LATE, 3), 1);
    // Only one fold: an offset of two weeks is not brought back.
    EXPECT_EQ(TimeUtils::GetDayOfTheWeekAt(SUNDAY_NOON, 14), 7);
}

TEST(TimeUtilsTest, DateTexts) {
    // In the short form the day has no leading zero, while the month and the year take two digits.
    EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(0), "1.01.70");
    EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(BuildTime::BUILD_TIME),
              "20.08.21");
    EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(FIFTH_SEPTEMBER), "5.09.21");
    EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(BuildTime::BUILD_TIME), "20 August 2021");
    EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(FIFTH_SEPTEMBER), "5 September 2021");
}

TEST(TimeUtilsTest, DateTimeToEpochRoundsHalvesToEven) {
    using Ticks = TimeUtils::Ticks;
    // Ticks are 100 nanoseconds long, 10000 to a millisecond, so 5000 of them are exactly half of
    // one.
    const auto at = [](std::int64_t ticks) { return TimeUtils::DateTime(Ticks(ticks)); };
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(at(5000)), 0);   // 0.5 ms
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(at(15000)), 2);  // 1.5 ms
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(at(25000)), 2);  // 2.5 ms
    // One tick past the half is no longer a tie, so it rounds up to the nearer value.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(at(25001)), 3);
    // A whole number of milliseconds must survive the way there and back unchanged.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(
                  TimeUtils::GetDateTimeFromEpochTime(BuildTime::BUILD_TIME)),
              BuildTime::BUILD_TIME);
    EXPECT_EQ(TimeUtils::MillisecondsToSeconds(1500), 1.5);
    EXPECT_EQ(TimeUtils::MillisecondsToSeconds(0), 0.0);
}

TEST(TimeUtilsTest, UtcOffsetInWholeHoursTowardZero) {
    {
        // The sign in a POSIX zone string is reversed: -5:30 means five and a half hours ahead of
        // UTC. Each zone has its own scope, so one guard ends before the next begins.
        CoreTest::TimeZoneGuard zone("IST-5:30");
        EXPECT_EQ(TimeUtils::GetUTCOffsetHours(), 5);
        // The face value keeps the half hour that the whole-hour offset drops: 5.5 hours times
        // 3600000 is 19800000.
        EXPECT_EQ(TimeUtils::ToLocalFaceValue(0), 19800000);
    }
    {
        CoreTest::TimeZoneGuard zone("NST+3:30");
        // -3.5 is cut to -3. Rounding down would have given -4.
        EXPECT_EQ(TimeUtils::GetUTCOffsetHours(), -3);
    }
    CoreTest::TimeZoneGuard zone("UTC0");
    EXPECT_EQ(TimeUtils::GetUTCOffsetHours(), 0);
}

TEST(ApplicationTest, VersionToADepth) {
    EXPECT_EQ(Application::GetApplicationVersion(), "1.1.4.1240");
    // A depth of 0 is treated like 1, so the result is not empty.
    EXPECT_EQ(Application::GetApplicationVersion(0), "1");
    EXPECT_EQ(Application::GetApplicationVersion(1), "1");
    EXPECT_EQ(Application::GetApplicationVersion(2), "1.1");
    EXPECT_EQ(Application::GetApplicationVersion(3), "1.1.4");
    EXPECT_EQ(Application::GetApplicationVersion(4), "1.1.4.1240");
    // A depth beyond the four parts is filled up with zeros.
    EXPECT_EQ(Application::GetApplicationVersion(6), "1.1.4.1240.0.0");
}

// The relation is strict: equal versions do not precede each other.
struct PrecedesCase {
    const char* version;
    const char* versionToCompare;
    bool precedes;
};

void PrintTo(const PrecedesCase& c, std::ostream* os) {
    *os << c.version << " vs " << c.versionToCompare;
}

class PrecedesVersionTable : public ::testing::TestWithParam<PrecedesCase> {};

TEST_P(PrecedesVersionTable, ComparesComponentsAsNumbers) {
    EXPECT_EQ(Application::PrecedesVersion(GetParam().version, GetParam().versionToCompare),
              GetParam().precedes);
}

// The pair 1.10 and 1.9 shows why parts are compared as numbers, since as text 1.10 would sort
// first. An empty version counts as 0 and so precedes 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrecedesVersionTable,
    ::testing::Values(PrecedesCase{"1.1.4.1240", "1.2", true}, PrecedesCase{"1.10", "1.9", false},
                      PrecedesCase{"1.9", "1.10", true},
                      PrecedesCase{"1.1.4.1240", "1.1.4.1240", false},
                      PrecedesCase{"1.2.5", "1.2", false},
                      // Shorter than the other: missing parts are 0.
                      PrecedesCase{"1.1", "1.1.1", true}, PrecedesCase{"1.2", "1.1.9", false},
                      PrecedesCase{"1", "1.0.0", false}, PrecedesCase{"", "0.1", true}));

TEST(ApplicationTest, ComponentThatIsNotANumberCountsAsZero) {
    Platform::LogCapture log;
    // The unreadable part becomes 0, so 1.0 is compared with 1.1 and precedes it. The log line is
    // the one sign that this happened.
    EXPECT_TRUE(Application::PrecedesVersion("1.beta", "1.1"));
    EXPECT_TRUE(log.Contains("not a number"));
}

}  // namespace
