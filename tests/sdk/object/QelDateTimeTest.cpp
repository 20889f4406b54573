#include "sdk/object/QelDateTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Fields {
    int day, month, year, hour, minute, second, millisecond;
};

Fields Of(const QelDateTime& d)
{
    return {d.GetDay(), d.GetMonth(), d.GetYear(), d.GetHour(), d.GetMinute(), d.GetSecond(), d.GetMillisecond()};
}

bool IsCleared(const QelDateTime& d)
{
    return d == QelDateTime() && !d.IsValid();
}

} // namespace

TEST(QelDateTimeTest, ValidityAndClearing)
{
    struct Case {
        Fields f;
        bool valid;
    } const cases[] = {
        {{31, 2, 2020, 0, 0, 0, 0}, true}, // month length is not checked
        {{1, 1, 0, 23, 59, 59, 999}, true},
        {{31, 12, 32767, 0, 0, 0, 0}, true},
        {{1, 13, 2020, 0, 0, 0, 0}, false},
        {{0, 1, 2020, 0, 0, 0, 0}, false},
        {{32, 1, 2020, 0, 0, 0, 0}, false},
        {{1, 1, -1, 0, 0, 0, 0}, false},
        {{1, 1, 32768, 0, 0, 0, 0}, false},
        {{1, 1, 2020, 24, 0, 0, 0}, false},
        {{1, 1, 2020, 0, 60, 0, 0}, false},
        {{1, 1, 2020, 0, 0, 60, 0}, false},
        {{1, 1, 2020, 0, 0, 0, 1000}, false},
        {{1, 257, 2020, 0, 0, 0, 0}, false}, // would narrow to month 1
        {{1, 1, 2020, 256 + 5, 0, 0, 0}, false},
        {{1, 1, 2020, 0, 0, 0, 65536 + 5}, false},
    };
    for (const Case& c : cases) {
        const Fields& f = c.f;
        const QelDateTime d(f.day, f.month, f.year, f.hour, f.minute, f.second, f.millisecond);
        EXPECT_EQ(d.IsValid(), c.valid) << f.day << "/" << f.month << "/" << f.year;
        if (!c.valid) {
            EXPECT_TRUE(IsCleared(d));
        }
    }

    QelDateTime d(1, 2, 2020, 10, 20, 30, 400);
    d.SetTime(10, 61, 0, 0); // an impossible time clears the date too
    EXPECT_TRUE(IsCleared(d));
    d = QelDateTime(1, 2, 2020, 10, 20, 30, 400);
    d.SetDate(15, 6, 1999);
    EXPECT_STREQ(d.ToString().Buffer(), "15/06/1999 10:20:30.400");
    d.SetDate(15, 13, 1999);
    EXPECT_TRUE(IsCleared(d));
    // A time without a date is not a valid value.
    d.SetTime(1, 2, 3, 4);
    EXPECT_TRUE(IsCleared(d));
    d = QelDateTime(1, 2, 2020, 10, 20, 30, 400);
    d.Clear();
    EXPECT_TRUE(IsCleared(d));
}

TEST(QelDateTimeTest, TextForms)
{
    EXPECT_STREQ(QelDateTime().ToString().Buffer(), "");
    EXPECT_STREQ(QelDateTime(31, 12, 32767, 23, 59, 59, 999).ToString().Buffer(), "31/12/32767 23:59:59.999");
    EXPECT_STREQ(QelDateTime(2, 3, 7, 4, 5, 6, 7).ToString().Buffer(), "02/03/0007 04:05:06.007");

    QelDateTime d;
    ASSERT_TRUE(d.FromString("01/02/2020 10:20:30.400"));
    const Fields f = Of(d);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.month, 2);
    EXPECT_EQ(f.year, 2020);
    EXPECT_EQ(f.hour, 10);
    EXPECT_EQ(f.minute, 20);
    EXPECT_EQ(f.second, 30);
    EXPECT_EQ(f.millisecond, 400);

    // Loose forms a %d reader accepts.
    QelDateTime loose;
    EXPECT_TRUE(loose.FromString(" 1/2/2020   10:20:30.4 trailing"));
    EXPECT_EQ(loose, QelDateTime(1, 2, 2020, 10, 20, 30, 4));

    const char* const rejected[] = {
        nullptr,
        "",
        "01/02/2020",                     // too few numbers
        "01-02-2020 10:20:30.400",        // wrong separators
        "01/13/2020 10:20:30.400",        // invalid month
        "01/257/2020 10:20:30.400",       // not narrowed into range
        "01/02/2020 10:20:30.99999999999999999999", // huge value, no overflow
        "01/02/2020 10 :20:30.400",
        "a1/02/2020 10:20:30.400",
    };
    for (const char* text : rejected) {
        QelDateTime kept = d;
        EXPECT_FALSE(kept.FromString(text)) << (text ? text : "(null)");
        EXPECT_EQ(kept, d) << (text ? text : "(null)");
    }
}

TEST(QelDateTimeTest, NowIsAValidUtcDate)
{
    QelDateTime now;
    now.Now();
    EXPECT_TRUE(now.IsValid());
    EXPECT_GE(now.GetYear(), 2024);
    QelDateTime round;
    EXPECT_TRUE(round.FromString(now.ToString()));
    EXPECT_EQ(round, now);
}
