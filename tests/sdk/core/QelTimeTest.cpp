#include "sdk/core/QelTime.h"
#include "sdk/core/QelTimeMode.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/core/QelTimeStamp.h"

#include "tests/sdk/core/QelTimeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int64_t kSecond = kQelTestSecond;
constexpr int64_t kP30 = kQelTestTicks30;
constexpr int64_t kPNtsc = 1541078138LL;

QelTimeMode M(int mode) { return QelTestMode(mode); }

class QelTimeTest : public QelTimeFixture {};

int64_t Compose(int h, int m, int s, int64_t f, int d, int mode, int64_t start = 0)
{
    QelTime t(start);
    t.SetTime(h, m, s, f, d, M(mode));
    return t.Get();
}

struct Code {
    int h, m, s, f, d, r;
    bool ok;
};

Code Decompose(int64_t ticks, int mode)
{
    Code c{-7, -7, -7, -7, -7, -7, false};
    c.ok = QelTime(ticks).GetTime(c.h, c.m, c.s, c.f, c.d, c.r, M(mode));
    return c;
}

} // namespace

TEST_F(QelTimeTest, SecondsConvertWithTheSmallRoundingAllowance)
{
    struct Case {
        double seconds;
        int64_t ticks;
    };
    const Case cases[] = {
        {1.0, kSecond},
        {1.0 / 30.0, kP30},
        {-1.0 / 30.0, -kP30},
        {0.7 / double(kSecond), 0}, // 0.7 of a tick is dropped, not carried up
        {-0.7 / double(kSecond), 0},
        {0.5, kSecond / 2},
        {1e300, INT64_MAX}, // out of range saturates
        {-1e300, INT64_MIN},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        QelTime t;
        t.SetSeconds(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    EXPECT_EQ(QelTime(kSecond / 2).GetSeconds(), 0.5);
}

TEST_F(QelTimeTest, TicksPerFrameFollowTheModeTable)
{
    const int64_t expected[kQelTimeModeCount] = {
        kP30,      384884650LL,  461861580LL, 769769300LL,  923723160LL, 962211625LL, kP30,      0,         kPNtsc,
        kPNtsc,    1847446320LL, 1924423250LL, 46186158LL, 1926347673LL, 3694892640LL, 481105812LL, 641474416LL, 770539069LL,
    };
    for (int mode = 0; mode < kQelTimeModeCount; ++mode)
        EXPECT_EQ(QelTime::GetTicksPerFrame(M(mode)), expected[mode]) << mode;
    EXPECT_EQ(QelTime::GetTicksPerFrame(M(18)), 0);
    EXPECT_EQ(QelTime::GetTicksPerFrame(M(-1)), 0);
}

TEST_F(QelTimeTest, CompositionTable)
{
    struct Case {
        int mode, h, m, s;
        int64_t f;
        int d;
        int64_t ticks;
    };
    const Case cases[] = {
        {6, 0, 0, 1, 0, 0, kSecond},
        {6, 0, 0, 0, 1, 1, kP30 + kP30 / 2},
        {0, 0, 0, 0, 1, 1, kP30 + kP30 / 2}, // mode 0 is the global mode (30)
        {1, 0, 0, 1, 2, 1, kSecond + 2 * 384884650LL}, // fields ignored
        {8, 0, 1, 0, 0, 0, 1800 * kPNtsc},           // frame 0 of a dropped minute falls on frame 2
        {8, 0, 1, 0, 2, 0, 1800 * kPNtsc},
        {8, 0, 1, 0, 3, 0, 1801 * kPNtsc},
        {8, 0, 10, 0, 0, 0, 17982 * kPNtsc}, // block 1, no frames in the block
        {8, 1, 0, 0, 0, 0, 107892 * kPNtsc},
        {8, 0, 0, 1, 2, 1, 32 * kPNtsc + 770539069LL + 1},
        {9, 0, 0, 0, 10, 0, 10 * kPNtsc + 6},
        {9, 0, 0, 1, 0, 0, 46232344140LL},
        {10, 0, 0, 0, 1, 1, 3 * 923723160LL},
        {11, 1, 0, 0, 0, 1, 3600 * kSecond},
        {12, 0, 0, 0, 5, 0, 5 * 46186158LL},
        {13, 0, 0, 1, 0, 1, 46232344152LL + 963173836LL},
        {13, 0, 0, 0, 5, 0, 5 * 1926347673LL + 1},
        {14, 0, 0, 1, 1, 0, kSecond + 3694892640LL},
        {15, 0, 0, 0, 3, 0, 3 * 481105812LL + 1}, // its own frame length, not the drop-frame value
        {16, 0, 0, 0, 3, 0, 3 * 641474416LL + 2},
        {17, 0, 0, 0, 10, 1, 10 * 770539069LL + 3 + 385269534LL},
        {6, -1, 59, 59, 29, 0, -kP30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compose(c.h, c.m, c.s, c.f, c.d, c.mode), c.ticks) << "mode " << c.mode << " f " << c.f;

    // Modes without a frame length leave the time as it was.
    EXPECT_EQ(Compose(0, 0, 1, 0, 0, 7, 123), 123);
    EXPECT_EQ(Compose(0, 0, 1, 0, 0, 18, 123), 123);
    // The 32-bit frame form is the same composition.
    QelTime t;
    t.SetTime(0, 0, 0, 10, 0, QelTimeMode::NTSC_FullFrame);
    EXPECT_EQ(t.Get(), 10 * kPNtsc + 6);
}

TEST_F(QelTimeTest, CompositionSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(Compose(INT_MAX, 59, 59, 0, 0, 6), INT64_MAX);
    EXPECT_EQ(Compose(INT_MIN, 0, 0, 0, 0, 8), INT64_MIN);
    EXPECT_EQ(Compose(0, 0, 0, INT64_MAX, 0, 9), INT64_MAX);
    EXPECT_EQ(Compose(0, 0, 0, INT64_MIN, 0, 17), INT64_MIN);
    QelTime t;
    t.SetTimeWithResidual(INT_MAX, 0, 0, 0, 0, INT_MAX, QelTimeMode::Frames1000);
    EXPECT_EQ(t.Get(), INT64_MAX);
}

TEST_F(QelTimeTest, DecompositionTable)
{
    struct Case {
        int64_t ticks;
        int mode;
        Code code;
    };
    const Case cases[] = {
        {kP30 + kP30 / 2, 6, {0, 0, 0, 1, 1, 50, true}},
        {1800 * kPNtsc, 8, {0, 1, 0, 2, 0, 0, true}},
        {17982 * kPNtsc, 8, {0, 10, 0, 0, 0, 0, true}},
        {10 * kPNtsc + 6, 9, {0, 0, 0, 10, 0, 0, true}},
        {-1, 6, {-1, 59, 59, 29, 1, 99, true}}, // hours are floored
        {-kSecond, 1, {-1, 59, 59, 0, 0, 0, true}},
        {kSecond + 3694892640LL * 12 + 3694892640LL / 2, 14, {0, 0, 2, 0, 0, 0, true}}, // 12.5 fps
        {kSecond - 1, 14, {0, 0, 0, 12, 0, 49, true}},
        // The last tick of a frame stays in it: field 1 and 99 hundredths with odd frame lengths,
        // the last frame (not frame 96 or 72) where whole-tick frames fall short of the second.
        {1926347673LL - 1, 13, {0, 0, 0, 0, 1, 99, true}},
        {770539069LL - 1, 17, {0, 0, 0, 0, 1, 99, true}},
        {kSecond - 1, 15, {0, 0, 0, 95, 0, 99, true}},
        {kSecond - 1, 16, {0, 0, 0, 71, 0, 99, true}},
        {kSecond - 49, 15, {0, 0, 0, 95, 0, 99, true}},
        {95 * 481105812LL + 47, 15, {0, 0, 0, 95, 0, 0, true}},
        {INT64_MAX, 6, {55472, 11, 59, 16, 0, 45, true}},
        {INT64_MIN, 8, {-55473, 0, 0, 0, 0, 0, true}},
    };
    for (const Case& c : cases) {
        const Code got = Decompose(c.ticks, c.mode);
        EXPECT_TRUE(got.ok) << c.ticks;
        if (c.ticks == INT64_MIN) {
            EXPECT_EQ(got.h, c.code.h);
            continue; // only the hour is checked at the bottom of the range
        }
        EXPECT_EQ(std::make_tuple(got.h, got.m, got.s, got.f, got.d, got.r),
                  std::make_tuple(c.code.h, c.code.m, c.code.s, c.code.f, c.code.d, c.code.r))
            << "ticks " << c.ticks << " mode " << c.mode;
    }
    for (int mode : {7, 18, -3}) {
        const Code got = Decompose(kSecond, mode);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(std::make_tuple(got.h, got.m, got.s, got.f, got.d, got.r), std::make_tuple(0, 0, 0, 0, 0, 0));
    }
}

// Every frame of a day at 29.97 drop frame: the frame numbers that exist compose to strictly
// increasing ticks, one NTSC frame (plus the sub-tick correction) apart, and decompose back.
TEST_F(QelTimeTest, DropFrameWholeDayRoundTrip)
{
    int64_t previous = -kPNtsc;
    int64_t count = 0;
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m)
            for (int s = 0; s < 60; ++s)
                for (int f = 0; f < 30; ++f) {
                    if (m % 10 != 0 && s == 0 && f < 2) continue; // dropped numbers
                    const int64_t t = Compose(h, m, s, f, 0, 8);
                    const int64_t step = t - previous;
                    if (step < kPNtsc - 1100 || step > kPNtsc + 1) {
                        ADD_FAILURE() << h << ":" << m << ":" << s << ";" << f << " step " << step;
                        return;
                    }
                    const Code c = Decompose(t, 8);
                    if (!c.ok || c.h != h || c.m != m || c.s != s || c.f != f || c.d != 0 || c.r != 0) {
                        ADD_FAILURE() << h << ":" << m << ":" << s << ";" << f << " -> " << c.h << ":" << c.m << ":"
                                      << c.s << ";" << c.f << " field " << c.d << " residual " << c.r;
                        return;
                    }
                    previous = t;
                    ++count;
                }
    EXPECT_EQ(count, 24 * 107892);
    EXPECT_EQ(Compose(24, 0, 0, 0, 0, 8), 24 * 107892 * kPNtsc);
    // The second field of a frame keeps its frame and shows as 50 hundredths.
    const Code field = Decompose(Compose(13, 27, 0, 2, 1, 8), 8);
    EXPECT_EQ(std::make_tuple(field.h, field.m, field.s, field.f, field.d, field.r), std::make_tuple(13, 27, 0, 2, 1, 50));
}

// Every mode: each second of a day at its first, second and last frame, and each frame of two
// whole minutes, compose and decompose back to the same time code.
TEST_F(QelTimeTest, EveryModeRoundTripsTimeCodes)
{
    for (int mode = 1; mode < kQelTimeModeCount; ++mode) {
        if (mode == 7) continue;
        const int rate = int(std::ceil(QelGetTimeModeFrameRate(M(mode)) - 1e-9));
        const bool fields = mode == 6 || mode == 8 || mode == 9 || mode == 10 || mode == 13 || mode == 17;
        auto check = [&](int h, int m, int s, int f, int d) {
            if (mode == 8 && m % 10 != 0 && s == 0 && f < 2) return true;
            const Code c = Decompose(Compose(h, m, s, f, d, mode), mode);
            const int residual = d ? 50 : 0;
            if (c.ok && c.h == h && c.m == m && c.s == s && c.f == f && c.d == d && c.r == residual) return true;
            ADD_FAILURE() << "mode " << mode << " " << h << ":" << m << ":" << s << ":" << f << "." << d << " -> "
                          << c.h << ":" << c.m << ":" << c.s << ":" << c.f << "." << c.d << " r" << c.r;
            return false;
        };
        for (int h = 0; h < 24; ++h)
            for (int m = 0; m < 60; ++m)
                for (int s = 0; s < 60; ++s)
                    for (int f : {0, 1, rate - 1})
                        if (!check(h, m, s, f, 0)) return;
        for (int h : {0, 23})
            for (int s = 0; s < 60; ++s)
                for (int f = 0; f < rate; ++f)
                    for (int d = 0; d <= (fields ? 1 : 0); ++d)
                        if (!check(h, h ? 59 : 0, s, f, d)) return;
    }
}

TEST_F(QelTimeTest, ResidualRoundsUpToATickAndReadsBack)
{
    QelTime t;
    t.SetTimeWithResidual(0, 0, 0, 0, 0, 50, QelTimeMode::Frames30);
    EXPECT_EQ(t.Get(), (50 * kP30 + 99) / 100);
    EXPECT_EQ(t.Get(), 769769300LL);
    t.SetTimeWithResidual(0, 0, 0, 0, 0, 1, QelTimeMode::NTSC_FullFrame);
    EXPECT_EQ(t.Get(), (kPNtsc + 99) / 100);

    for (int mode = 1; mode < kQelTimeModeCount; ++mode) {
        if (mode == 7) continue;
        for (int residual = 0; residual < 100; ++residual) {
            QelTime r;
            r.SetTimeWithResidual(0, 12, 34, 5, 0, residual, M(mode));
            const Code c = Decompose(r.Get(), mode);
            ASSERT_EQ(c.r, residual) << "mode " << mode;
            ASSERT_EQ(r.GetResidual(M(mode)), residual);
            ASSERT_EQ(std::make_tuple(c.m, c.s, c.f), std::make_tuple(12, 34, 5)) << "mode " << mode;
        }
    }
}

TEST_F(QelTimeTest, CountsAndSnapping)
{
    const QelTime t(5 * kP30 + kP30 / 2 + 1);
    EXPECT_EQ(t.GetFrameCount(), 5);
    EXPECT_DOUBLE_EQ(QelTime(-5 * kP30 - kP30 / 2).GetFrameCountPrecise(QelTimeMode::Frames30), -5.5);
    EXPECT_EQ(t.GetFieldCount(QelTimeMode::Frames30), 11);
    EXPECT_EQ(QelTime(-kP30 / 2 - 1).GetFrameCount(), 0); // truncation toward zero
    EXPECT_EQ(t.GetFrameCount(QelTimeMode::Frames30_DROP), 0);
    EXPECT_EQ(t.GetFrameCountPrecise(M(99)), 0.0);
    EXPECT_EQ(t.GetFieldCount(M(7)), 0);

    const QelTime big(3 * 3600 * kSecond + 2 * 60 * kSecond + kSecond - 1);
    EXPECT_EQ(big.GetHourCount(), 3);
    EXPECT_EQ(big.GetMinuteCount(), 182);
    EXPECT_EQ(big.GetSecondCount(), 3 * 3600 + 120);
    EXPECT_EQ(QelTime(-kSecond + 1).GetSecondCount(), 0);

    QelTime f;
    f.SetFrames(2.5, QelTimeMode::Frames30);
    EXPECT_EQ(f.Get(), 2 * kP30 + kP30 / 2);
    f.SetFrame(10, QelTimeMode::NTSC_FullFrame);
    EXPECT_EQ(f.Get(), 10 * kPNtsc + 6);

    EXPECT_EQ(QelTime(769769300LL).SnapToFrame(true).Get(), kP30); // half way goes up
    EXPECT_EQ(QelTime(769769299LL).SnapToFrame(true).Get(), 0);
    EXPECT_EQ(QelTime(kP30 * 7 + kP30 - 1).SnapToFrame(false).Get(), kP30 * 7);
    EXPECT_EQ(QelTime(INT64_MAX).SnapToFrame(true).Get(), INT64_MAX - 700956207LL);
    QelSetGlobalTimeMode(QelTimeMode::Frames30_DROP);
    EXPECT_EQ(QelTime(kSecond).SnapToFrame(true).Get(), 0);
}

TEST_F(QelTimeTest, SeparatorAndDropFrameFollowTheResolvedMode)
{
    EXPECT_TRUE(QelTime::IsDropFrame(QelTimeMode::NTSC_DropFrame));
    EXPECT_FALSE(QelTime::IsDropFrame(QelTimeMode::NTSC_FullFrame));
    EXPECT_EQ(QelTime::GetFrameSeparator(QelTimeMode::NTSC_DropFrame), ';');
    EXPECT_EQ(QelTime::GetFrameSeparator(QelTimeMode::Default), ':');
    QelTime::SetGlobalTimeMode(QelTimeMode::NTSC_DropFrame);
    EXPECT_EQ(QelTime::GetFrameSeparator(QelTimeMode::Default), ';');
    EXPECT_DOUBLE_EQ(QelTime::GetFrameRate(QelTimeMode::Default), 30000.0 / 1001.0);
    EXPECT_EQ(QelGetTimeModeFrameRate(QelTimeMode::Default), 0.0); // the table query reads row 0
}

TEST_F(QelTimeTest, GlobalModeRules)
{
    QelTime::SetGlobalTimeMode(QelTimeMode::Default);
    EXPECT_EQ(QelTime::GetGlobalTimeMode(), QelTimeMode::Frames30);
    QelTime::SetGlobalTimeMode(M(40));
    EXPECT_EQ(QelTime::GetGlobalTimeMode(), QelTimeMode::Frames30);

    // An invalid custom rate keeps the previous one while Custom still becomes current.
    QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 7.0);
    EXPECT_EQ(QelTime::GetGlobalTimeMode(), QelTimeMode::Custom);
    EXPECT_EQ(QelTime::GetFrameRate(QelTimeMode::Default), 12.5);
    QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 15.0);
    EXPECT_EQ(QelTime::GetFrameRate(QelTimeMode::Custom), 15.0);
    EXPECT_STREQ(QelGetTimeModeShortName(QelTimeMode::Custom), "15");
    EXPECT_EQ(QelTime::GetTicksPerFrame(QelTimeMode::Default), kSecond / 15);

    // The flat form compares with the current row, Custom included.
    QelSetGlobalTimeMode(QelTimeMode::Custom, 24.0);
    EXPECT_EQ(QelTime::GetFrameRate(QelTimeMode::Custom), 15.0);
    QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 24.0);
    EXPECT_EQ(QelTime::GetFrameRate(QelTimeMode::Custom), 24.0);

    // The flat form accepts mode 0: no frame length at all then.
    QelSetGlobalTimeMode(QelTimeMode::Default);
    EXPECT_EQ(QelGetGlobalTimeMode(), QelTimeMode::Default);
    EXPECT_EQ(QelTime::GetTicksPerFrame(QelTimeMode::Default), 0);
    EXPECT_FALSE(Decompose(kSecond, 0).ok);
    EXPECT_EQ(Compose(0, 0, 1, 0, 0, 0, 77), 77);

    // The member form ignores a repeat of the last mode it was given.
    QelTime::SetGlobalTimeMode(QelTimeMode::PAL);
    QelSetGlobalTimeMode(QelTimeMode::Frames24);
    QelTime::SetGlobalTimeMode(QelTimeMode::Frames24);
    EXPECT_EQ(QelGetGlobalTimeMode(), QelTimeMode::Frames24);
    QelInitGlobalTimeMode(); // a mode is set: nothing changes
    EXPECT_EQ(QelGetGlobalTimeMode(), QelTimeMode::Frames24);

    QelTime::SetGlobalTimeProtocol(QelTimeProtocol::SMPTE);
    EXPECT_EQ(QelGetGlobalTimeProtocol(), QelTimeProtocol::SMPTE);
}

TEST_F(QelTimeTest, TableQueries)
{
    struct Case {
        int mode;
        const char* shortName;
        const char* longName;
        int fileCode;
    };
    const Case cases[] = {
        {0, nullptr, nullptr, 0},        {1, "120", "120 fps", 8},          {6, "30", "30 fps", 3},
        {7, nullptr, nullptr, 0},        {8, "29.97 drop", "NTSC Drop", 4}, {9, "29.97 full", "NTSC Full", 9},
        {10, "25", "PAL", 2},            {12, "1000", "1000 fps", 11},      {13, "23.976", "23.976 fps", 0},
        {14, "12.5", "Custom", 0},           {17, "59.94", "59.94 fps", 0},
    };
    for (const Case& c : cases) {
        const char* s = QelGetTimeModeShortName(M(c.mode));
        const char* l = QelGetTimeModeName(M(c.mode));
        EXPECT_EQ(std::string(s ? s : "(null)"), std::string(c.shortName ? c.shortName : "(null)")) << c.mode;
        EXPECT_EQ(std::string(l ? l : "(null)"), std::string(c.longName ? c.longName : "(null)")) << c.mode;
        EXPECT_EQ(QelGetTimeModeFileCode(M(c.mode)), c.fileCode);
    }
    EXPECT_EQ(QelGetTimeModeShortName(M(18)), nullptr);
    EXPECT_EQ(QelGetTimeModeRow(M(18)), nullptr);
    EXPECT_EQ(QelGetTimeModeRow(M(9))->mode, 9);
    EXPECT_EQ(QelGetTimeModeRow(M(7))->mode, 0);

    const std::pair<int, int> fromCode[] = {{10, 6}, {0, 0}, {4, 8}, {11, 12}, {8, 1}, {-1, 6}};
    for (auto [code, mode] : fromCode) EXPECT_EQ(QelGetTimeModeFromFileCode(code), M(mode)) << code;

    const std::pair<double, double> probes[][1] = {{{30, 0.1}}, {{29.97, 0.001}}, {{29.97, 0.01}}, {{0, 0}},
                                                   {{12.5, 0}}, {{999, 0.5}}};
    const int converted[] = {6, 8, 8, 7, 14, 0};
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_EQ(QelTime::ConvertFrameRateToTimeMode(probes[i][0].first, probes[i][0].second), M(converted[i])) << i;
}

TEST_F(QelTimeTest, ModeFromNameAndCustomRates)
{
    const std::pair<const char*, int> names[] = {{"30", 6},         {"30 fps", 6}, {"NTSC Drop", 8},
                                                 {"29.97 full", 9}, {"PAL", 10},   {"59.94 fps", 17}};
    for (auto [text, mode] : names) EXPECT_EQ(QelGetTimeModeFromName(text), M(mode)) << text;

    // Anything else is Custom; garbage leaves the custom rate alone.
    for (const char* text : {"ntsc drop", "abc", "inf", "nan", "0x20", "7", "-15", "", "1e400"}) {
        EXPECT_EQ(QelGetTimeModeFromName(text), QelTimeMode::Custom) << text;
        EXPECT_EQ(QelGetTimeModeFrameRate(QelTimeMode::Custom), 12.5) << text;
    }
    EXPECT_EQ(QelGetTimeModeFromName(nullptr), QelTimeMode::Custom);
    EXPECT_EQ(QelGetTimeModeFromName("15"), QelTimeMode::Custom);
    EXPECT_EQ(QelGetTimeModeFrameRate(QelTimeMode::Custom), 15.0);
    EXPECT_STREQ(QelGetTimeModeShortName(QelTimeMode::Custom), "15");
    EXPECT_EQ(QelGetTimeModeFromName("15"), QelTimeMode::Custom); // now its short name
    EXPECT_EQ(QelGetTimeModeFromName("  62.5 frames"), QelTimeMode::Custom);
    EXPECT_STREQ(QelGetTimeModeShortName(QelTimeMode::Custom), "62.5");

    EXPECT_TRUE(QelIsValidCustomFrameRate(15.0));
    EXPECT_FALSE(QelIsValidCustomFrameRate(0.5));
    EXPECT_FALSE(QelIsValidCustomFrameRate(INFINITY));
    struct Near {
        double in;
        bool ok;
        double out;
    };
    const Near near[] = {{7, true, 8},      {13, true, 15},      {7.5, true, 7.5},      {0.5, true, 1},
                         {-1e300, true, 1}, {-INFINITY, true, 1}, {6000.5, false, -1}, {NAN, false, -1}};
    for (const Near& n : near) {
        double out = -1;
        EXPECT_EQ(QelGetNearestCustomFrameRate(n.in, out), n.ok) << n.in;
        EXPECT_EQ(out, n.out) << n.in;
    }
}

TEST_F(QelTimeTest, NameListAndListIndex)
{
    const char* expected = "120 fps~100 fps~60 fps~50 fps~48 fps~30 fps~NTSC Drop~NTSC Full~PAL~24 fps~"
                           "23.976 fps~Custom~96 fps~72 fps~59.94 fps";
    char list[256];
    for (QelTimeProtocol p : {QelTimeProtocol::SMPTE, QelTimeProtocol::FrameCount}) {
        EXPECT_EQ(QelGetTimeModeNameList(list, sizeof list, p), std::strlen(expected));
        EXPECT_STREQ(list, expected);
    }
    EXPECT_EQ(QelGetTimeModeNameList(list, sizeof list, QelTimeProtocol::DefaultProtocol), 0u);
    EXPECT_STREQ(list, "");

    char small[10];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(QelGetTimeModeNameList(small, 8, QelTimeProtocol::SMPTE), std::strlen(expected));
    EXPECT_STREQ(small, "120 fps");
    EXPECT_EQ(small[8], 'x');
    EXPECT_EQ(QelGetTimeModeNameList(nullptr, 100, QelTimeProtocol::SMPTE), std::strlen(expected));

    EXPECT_EQ(QelGetTimeModeListIndex(QelTimeMode::Frames120), 0);
    EXPECT_EQ(QelGetTimeModeListIndex(QelTimeMode::NTSC_DropFrame), 6);
    EXPECT_EQ(QelGetTimeModeListIndex(QelTimeMode::Film_FullFrame), 10);
    EXPECT_EQ(QelGetTimeModeListIndex(QelTimeMode::Frames5994), 14);
    EXPECT_EQ(QelGetTimeModeListIndex(M(40)), 0);
}

TEST_F(QelTimeTest, FrameRateFractions)
{
    struct Case {
        int mode;
        uint32_t n, d;
    };
    const Case cases[] = {{8, 2997002997u, 100000000u},
                          {9, 2997002997u, 100000000u},
                          {13, 2397602397u, 100000000u},
                          {17, 2997002997u, 50000000u},
                          {6, 30, 1},
                          {12, 1000, 1},
                          {14, 1250000000u, 100000000u}};
    for (const Case& c : cases) {
        uint32_t n = 0, d = 0;
        EXPECT_TRUE(QelGetTimeModeRow(M(c.mode))->GetFrameRateFraction(n, d));
        EXPECT_EQ(n, c.n) << c.mode;
        EXPECT_EQ(d, c.d) << c.mode;
    }
    // A fast fractional custom rate keeps fewer decimals rather than overflowing.
    QelTime::SetGlobalTimeMode(QelTimeMode::Custom, 62.5);
    uint32_t n = 0, d = 0;
    EXPECT_TRUE(QelGetTimeModeRow(QelTimeMode::Custom)->GetFrameRateFraction(n, d));
    EXPECT_EQ(double(n) / double(d), 62.5);
}

TEST_F(QelTimeTest, TickArithmetic)
{
    const QelTime a(10 * kSecond), b(3 * kSecond);
    EXPECT_EQ((a + b).Get(), 13 * kSecond);
    EXPECT_EQ((a - b).Get(), 7 * kSecond);
    EXPECT_EQ((a * 3).Get(), 30 * kSecond);
    EXPECT_EQ((QelTime(7) * QelTime(-6)).Get(), -42);
    EXPECT_EQ((a / b).Get(), 3);
    EXPECT_EQ((QelTime(-7) / QelTime(2)).Get(), -3);
    EXPECT_EQ((a / QelTime(0)).Get(), 0);
    EXPECT_EQ((QelTime(INT64_MIN) / QelTime(-1)).Get(), INT64_MIN);
    EXPECT_EQ((QelTime(INT64_MAX) + QelTime(1)).Get(), INT64_MIN); // wraps, defined
    QelTime c = a;
    c += b;
    c -= QelTime(1);
    EXPECT_EQ(c.Get(), 13 * kSecond - 1);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a == QelTime(10 * kSecond));
    EXPECT_TRUE(a != b);
}

TEST(QelTimeSpan, InsideIntersectCombine)
{
    const QelTimeSpan forward(10, 20), reversed(20, 10);
    EXPECT_TRUE(forward.IsInside(10));
    EXPECT_FALSE(forward.IsInside(20));
    EXPECT_FALSE(forward.IsInside(9));
    EXPECT_TRUE(reversed.IsInside(10));
    EXPECT_FALSE(reversed.IsInside(20));
    EXPECT_FALSE(QelTimeSpan(5, 5).IsInside(5));

    struct Case {
        QelTimeSpan a, b, result;
    };
    const Case cases[] = {
        {{10, 20}, {15, 30}, {15, 20}},
        {{10, 20}, {20, 30}, {20, 20}},
        {{10, 20}, {21, 30}, {0, 0}},
        {{10, 20}, {30, 15}, {0, 0}}, // different directions
        {{30, 10}, {25, 5}, {25, 10}},
        {{30, 20}, {15, 5}, {0, 0}},
        {{5, 5}, {0, 10}, {5, 5}}, // start = stop counts as forward
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersect(c.b), c.result) << c.a.GetStart().Get() << ".." << c.a.GetStop().Get();
        EXPECT_EQ(c.b.Intersect(c.a), c.result);
    }

    QelTimeSpan s(10, 20);
    s.Combine(QelTimeSpan(5, 15), 1);
    EXPECT_EQ(s, QelTimeSpan(5, 20));
    s.Combine(QelTimeSpan(8, 12), 0);
    EXPECT_EQ(s, QelTimeSpan(8, 12));
    EXPECT_TRUE(s != QelTimeSpan(8, 13));
    EXPECT_EQ(QelTimeSpan(), QelTimeSpan(0, 0));
}

TEST(QelTimeStamp, LocalTimeIsACalendarDate)
{
    QelTimeStamp stamp;
    EXPECT_EQ(stamp.year + stamp.month + stamp.day + stamp.hour + stamp.minute + stamp.second + stamp.millisecond, 0);
    QelGetLocalTime(stamp);
    EXPECT_GE(stamp.year, 2020);
    EXPECT_GE(stamp.month, 1);
    EXPECT_LE(stamp.month, 12);
    EXPECT_GE(stamp.day, 1);
    EXPECT_LE(stamp.day, 31);
    EXPECT_LE(stamp.hour, 23);
    EXPECT_LE(stamp.minute, 59);
    EXPECT_LE(stamp.second, 59);
    EXPECT_LE(stamp.millisecond, 999);
    EXPECT_GE(stamp.millisecond, 0);
}
