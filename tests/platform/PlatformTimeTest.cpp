#include "platform/PlatformTime.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Runs each test in a zone given by a POSIX TZ rule (no zone files needed) and restores the
// process's own zone afterwards.
class PlatformTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        hadTz = tz != nullptr;
        if (tz) savedTz = tz;
    }
    void TearDown() override
    {
        if (hadTz) setenv("TZ", savedTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void UseZone(const char* rule)
    {
        setenv("TZ", rule, 1);
        tzset();
    }

private:
    bool hadTz = false;
    std::string savedTz;
};

constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

TEST_F(PlatformTimeTest, CalendarFieldsOfKnownInstants)
{
    struct Case {
        const char* zone;
        int64_t ms;
        Platform::LocalDateTime expected;
    };
    const Case cases[] = {
        {"UTC0", 0, {1970, 1, 1, 4, 0, 0, 0, 0}},
        {"UTC0", -1, {1969, 12, 31, 3, 23, 59, 59, 999}}, // before the epoch: the millisecond stays positive
        {"UTC0", 951827696789, {2000, 2, 29, 2, 12, 34, 56, 789}},
        {kCentralEurope, 1609459200000, {2021, 1, 1, 5, 1, 0, 0, 0}},   // standard time: UTC+1
        {kCentralEurope, 1625097600000, {2021, 7, 1, 4, 2, 0, 0, 0}},   // daylight time: UTC+2
        {"EST5EDT,M3.2.0,M11.1.0", 1625097600000, {2021, 6, 30, 3, 20, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        UseZone(c.zone);
        Platform::LocalDateTime t;
        ASSERT_TRUE(Platform::LocalDateTimeFromUnixMilliseconds(c.ms, t)) << c.zone << " " << c.ms;
        const Platform::LocalDateTime& e = c.expected;
        EXPECT_EQ(std::make_tuple(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.millisecond),
                  std::make_tuple(e.year, e.month, e.day, e.dayOfWeek, e.hour, e.minute, e.second, e.millisecond))
            << c.zone << " " << c.ms;
    }
}

TEST_F(PlatformTimeTest, UtcCalendarFieldsIgnoreTheLocalZone)
{
    struct Case {
        const char* zone;
        int64_t ms;
        Platform::LocalDateTime expected;
    };
    const Case cases[] = {
        {kCentralEurope, 1625097600000, {2021, 7, 1, 4, 0, 0, 0, 0}},
        {"EST5EDT,M3.2.0,M11.1.0", 1625097600000, {2021, 7, 1, 4, 0, 0, 0, 0}},
        {"JST-9", -1, {1969, 12, 31, 3, 23, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        UseZone(c.zone);
        Platform::LocalDateTime t;
        ASSERT_TRUE(Platform::UtcDateTimeFromUnixMilliseconds(c.ms, t)) << c.zone << " " << c.ms;
        const Platform::LocalDateTime& e = c.expected;
        EXPECT_EQ(std::make_tuple(t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second, t.millisecond),
                  std::make_tuple(e.year, e.month, e.day, e.dayOfWeek, e.hour, e.minute, e.second, e.millisecond))
            << c.zone << " " << c.ms;
    }
}

TEST_F(PlatformTimeTest, ZoneBiasesFollowTheWindowsConvention)
{
    struct Case {
        const char* zone;
        int32_t bias;
        int32_t daylightBias;
        bool hasDaylight;
    };
    const Case cases[] = {
        {"UTC0", 0, 0, false},
        {"JST-9", -540, 0, false},
        {kCentralEurope, -60, -60, true},
        {"EST5EDT,M3.2.0,M11.1.0", 300, -60, true},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, true}, // southern hemisphere: daylight in January
        {"IST-5:30", -330, 0, false},                      // half-hour offsets either side
        {"NST3:30NDT,M3.2.0,M11.1.0", 210, -60, true},
        // Irish rules as the zone files write them: winter is the flagged period, an hour behind.
        // Standard time is still the winter offset and daylight time the summer one.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 0, -60, true},
    };
    for (const Case& c : cases) {
        UseZone(c.zone);
        Platform::TimeZoneInfo info;
        info.biasMinutes = 12345;
        ASSERT_TRUE(Platform::GetTimeZoneInfo(info)) << c.zone;
        EXPECT_EQ(info.biasMinutes, c.bias) << c.zone;
        EXPECT_EQ(info.standardBiasMinutes, 0) << c.zone;
        EXPECT_EQ(info.daylightBiasMinutes, c.daylightBias) << c.zone;
        if (!c.hasDaylight) {
            EXPECT_EQ(info.state, Platform::TimeZoneState::Unknown) << c.zone;
            continue;
        }
        // Which of the two applies depends on today's date: it must agree with the offset in force now.
        const time_t seconds = time_t(Platform::UnixMilliseconds() / 1000);
        tm local{};
        localtime_r(&seconds, &local);
        const long daylightOffset = -long(c.bias + c.daylightBias) * 60;
        EXPECT_EQ(info.state, local.tm_gmtoff == daylightOffset ? Platform::TimeZoneState::Daylight
                                                                : Platform::TimeZoneState::Standard)
            << c.zone;
    }
}

TEST_F(PlatformTimeTest, NowIsACalendarDate)
{
    UseZone("UTC0");
    const int64_t before = Platform::UnixMilliseconds();
    Platform::LocalDateTime now;
    ASSERT_TRUE(Platform::GetLocalDateTime(now));
    EXPECT_GT(before, int64_t(1700000000) * 1000);
    EXPECT_GE(now.year, 2023);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.second, 59);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}
