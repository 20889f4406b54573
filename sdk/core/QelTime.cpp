#include "sdk/core/QelTime.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Intermediate products of the time-code formulas exceed 64 bits for large hour or frame counts;
// they are computed in 128 bits and saturated once at the end.
using Wide = __int128;

constexpr int64_t kHour = 166270168800000;   // 3600 s
constexpr int64_t kMinute = 2771169480000;   // 60 s
constexpr int64_t kSecond = QelTime::kTicksPerSecond;

// Units of decomposition per mode; a frame unit of 0 takes the table's frame length, a field unit
// of 0 means the mode has no fields. Mode 8 (drop frame) has its own rule.
struct DecompositionUnits {
    int64_t hour;
    int64_t minute;
    int64_t second;
    int64_t frame;
    int64_t field;
};

constexpr DecompositionUnits kNtscUnits = {166436438904000, 2773940648400, 46232344140, 0, 0};
constexpr DecompositionUnits kFilmUnits = {166436438947200, 2773940649120, 46232344152, 1926347673, 963173836};

constexpr DecompositionUnits kDecompositionUnits[kQelTimeModeCount] = {
    {0, 0, 0, 0, 0},                                       // 0: resolved to the global mode first
    {kHour, kMinute, kSecond, 0, 0},                       // 1: 120
    {kHour, kMinute, kSecond, 0, 0},                       // 2: 100
    {kHour, kMinute, kSecond, 0, 0},                       // 3: 60
    {kHour, kMinute, kSecond, 0, 0},                       // 4: 50
    {kHour, kMinute, kSecond, 0, 0},                       // 5: 48
    {kHour, kMinute, kSecond, 1539538600, 769769300},      // 6: 30
    {0, 0, 0, 0, 0},                                       // 7: empty row
    {kNtscUnits.hour, kNtscUnits.minute, kNtscUnits.second, 1541078138, 770539069}, // 8: drop rule
    {kNtscUnits.hour, kNtscUnits.minute, kNtscUnits.second, 1541078138, 770539069}, // 9: NTSC full
    {kHour, kMinute, kSecond, 1847446320, 923723160},      // 10: PAL
    {kHour, kMinute, kSecond, 0, 0},                       // 11: 24
    {kHour, kMinute, kSecond, 0, 0},                       // 12: 1000
    kFilmUnits,                                            // 13: 23.976
    {kHour, kMinute, kSecond, 0, 0},                       // 14: custom
    {kHour, kMinute, kSecond, 0, 0},                       // 15: 96
    {kHour, kMinute, kSecond, 0, 0},                       // 16: 72
    {kNtscUnits.hour, kNtscUnits.minute, kNtscUnits.second, 770539069, 385269534}, // 17: 59.94
};

// Drop frame: an hour is 107892 frames, a ten-minute block 17982, a dropped minute 1798.
constexpr int64_t kDropFrame = 1541078138;
constexpr int64_t kDropField = 770539069;
constexpr int64_t kDropHour = 166270002465096;
constexpr int64_t kDropBlock = 27711667077516;
constexpr int64_t kDropTwoFrames = 2 * kDropFrame;
constexpr int64_t kDropShortMinute = 1798 * kDropFrame;
constexpr int64_t kDropFullMinute = 1800 * kDropFrame;
constexpr int64_t kDropSecond = 30 * kDropFrame;
static_assert(kDropHour == 6 * kDropBlock && kDropBlock == 35964 * kDropField);
static_assert(kDropSecond == kNtscUnits.second);

int64_t Saturate(Wide v)
{
    if (v > Wide(INT64_MAX)) return INT64_MAX;
    if (v < Wide(INT64_MIN)) return INT64_MIN;
    return int64_t(v);
}

int ClampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Truncation toward zero of a double into 64 bits; NaN gives 0, the rest saturates.
int64_t TruncateToTicks(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v < -9223372036854775808.0) return INT64_MIN;
    return int64_t(v);
}

uint64_t Bits(int64_t v) { return uint64_t(v); }

QelTimeMode Resolve(QelTimeMode mode) { return mode == QelTimeMode::Default ? QelGetGlobalTimeMode() : mode; }

// The composition rules; false for the modes without a frame length.
bool Compose(int64_t h, int64_t m, int64_t s, Wide f, Wide d, QelTimeMode mode, int64_t& out)
{
    mode = Resolve(mode);
    const Wide S = (Wide(h) * 60 + m) * 60 + s;
    Wide t;
    switch (int(mode)) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 14: {
        const int64_t P = QelTime::GetTicksPerFrame(mode);
        if (P == 0) return false;
        t = S * kSecond + f * P;
        break;
    }
    case 6: t = ((S * 30 + f) * 2 + d) * 769769300; break;
    case 8: {
        const Wide blocks = Wide(h) * 6 + m / 10;
        const Wide u = m - 10 * (m / 10);
        Wide F, inBlock;
        if (u == 0) {
            inBlock = Wide(s) * 30 + f;
            F = f;
        } else {
            Wide rest = s == 0 ? f - 2 : f;
            if (rest < 0) rest = 0; // frames 0 and 1 of a dropped minute fall on frame 2
            F = (s > 0 ? Wide(s) * 30 - 2 : Wide(0)) + rest;
            inBlock = 1800 + (u - 1) * 1798 + F;
        }
        t = (blocks * 35964 + d) * kDropField + inBlock * kDropFrame + (6 * F) / 10;
        break;
    }
    case 9: t = ((S * 30 + f) * 2 + d) * 770539069 + (6 * f) / 10; break;
    case 10: t = ((S * 25 + f) * 2 + d) * 923723160; break;
    case 11: t = (S * 24 + f) * 1924423250; break;
    case 13: t = (S * 24 + f) * 1926347673 + d * 963173836 + f / 4; break;
    case 15: t = S * kSecond + f * 481105812 + f / 2; break;
    case 16: t = S * kSecond + f * 641474416 + (2 * f) / 3; break;
    case 17: t = S * 46232344140 + f * 770539069 + (3 * f) / 10 + (d * 770539069) / 2; break;
    default: return false;
    }
    out = Saturate(t);
    return true;
}

// Floor division with a non-negative remainder, without overflow at the 64-bit limits.
int64_t FloorDivide(int64_t t, int64_t unit, int64_t& rest)
{
    int64_t q = t / unit;
    rest = t % unit;
    if (rest < 0) {
        rest += unit;
        --q;
    }
    return q;
}

struct TimeCode {
    int hours = 0, minutes = 0, seconds = 0, frames = 0, fields = 0, residual = 0;
};

bool Decompose(int64_t t, QelTimeMode mode, TimeCode& out)
{
    out = TimeCode{};
    mode = Resolve(mode);
    if (unsigned(mode) >= unsigned(kQelTimeModeCount)) return false;
    const DecompositionUnits& units = kDecompositionUnits[int(mode)];
    if (units.hour == 0) return false;
    const int64_t frame = units.frame ? units.frame : QelTime::GetTicksPerFrame(mode);
    if (frame == 0) return false;

    int64_t r = 0;
    if (mode == QelTimeMode::NTSC_DropFrame) {
        out.hours = ClampToInt(FloorDivide(t, kDropHour, r));
        const int64_t blocks = r / kDropBlock;
        r %= kDropBlock;
        const int64_t q = (r - kDropTwoFrames) / kDropShortMinute;
        r += q * kDropTwoFrames;
        out.minutes = int(r / kDropFullMinute + 10 * blocks);
        r %= kDropFullMinute;
    } else {
        out.hours = ClampToInt(FloorDivide(t, units.hour, r));
        out.minutes = int(r / units.minute);
        r %= units.minute;
    }
    out.seconds = int(r / units.second);
    r %= units.second;
    int64_t frames = r / frame;
    r %= frame;
    // At 96 and 72 fps the whole-tick frame is shorter than the true one, so the last ticks of a
    // second would read as frame 96 (or 72), a frame that does not exist: they stay in the last one.
    const int64_t lastFrame = int64_t(std::ceil(QelGetTimeModeFrameRate(mode))) - 1;
    if (lastFrame >= 0 && frames > lastFrame) {
        r += (frames - lastFrame) * frame;
        frames = lastFrame;
    }
    out.frames = ClampToInt(frames);
    if (units.field) {
        // With an odd frame length two half-frame fields fall one tick short of a frame: the
        // last tick stays in the second field (residual 99, never 100).
        out.fields = r >= units.field ? 1 : 0;
        r -= out.fields * units.field;
    }
    out.residual = int(std::min<int64_t>(r * 100 / frame, 99)) + 50 * out.fields;
    return true;
}

} // namespace

void QelTime::SetSeconds(double seconds)
{
    const double x = seconds * double(kTicksPerSecond);
    mTicks = TruncateToTicks(seconds >= 0.0 ? x + 0.005 : x - 0.005);
}

double QelTime::GetSeconds() const { return double(mTicks) / double(kTicksPerSecond); }

void QelTime::SetTime(int hours, int minutes, int seconds, int frames, int fields, QelTimeMode mode)
{
    Compose(hours, minutes, seconds, frames, fields, mode, mTicks);
}

void QelTime::SetTime(int hours, int minutes, int seconds, int64_t frames, int fields, QelTimeMode mode)
{
    Compose(hours, minutes, seconds, frames, fields, mode, mTicks);
}

void QelTime::SetTimeWithResidual(int hours, int minutes, int seconds, int frames, int fields, int residual,
                                  QelTimeMode mode)
{
    if (residual == 0) {
        SetTime(hours, minutes, seconds, frames, fields, mode);
        return;
    }
    int64_t q = 0;
    Compose(0, 0, 0, residual, 0, mode, q);
    SetTime(hours, minutes, seconds, frames, fields, mode);
    // Hundredths of a frame, rounded up to a whole tick.
    mTicks = Saturate(Wide(mTicks) + (Wide(q) + 99) / 100);
}

bool QelTime::GetTime(int& hours, int& minutes, int& seconds, int& frames, int& fields, int& residual,
                      QelTimeMode mode) const
{
    TimeCode code;
    const bool ok = Decompose(mTicks, mode, code);
    hours = code.hours;
    minutes = code.minutes;
    seconds = code.seconds;
    frames = code.frames;
    fields = code.fields;
    residual = code.residual;
    return ok;
}

void QelTime::SetFrame(int64_t frames, QelTimeMode mode) { Compose(0, 0, 0, frames, 0, mode, mTicks); }

void QelTime::SetFrames(double frames, QelTimeMode mode)
{
    mTicks = TruncateToTicks(double(GetTicksPerFrame(mode)) * frames);
}

int64_t QelTime::GetFrameCount(QelTimeMode mode) const
{
    const int64_t P = GetTicksPerFrame(mode);
    return P ? mTicks / P : 0;
}

double QelTime::GetFrameCountPrecise(QelTimeMode mode) const
{
    const int64_t P = GetTicksPerFrame(mode);
    return P ? double(mTicks) / double(P) : 0.0;
}

int64_t QelTime::GetFieldCount(QelTimeMode mode) const
{
    const int64_t half = GetTicksPerFrame(mode) / 2;
    return half ? mTicks / half : 0;
}

int QelTime::GetResidual(QelTimeMode mode) const
{
    TimeCode code;
    Decompose(mTicks, mode, code);
    return code.residual;
}

int64_t QelTime::GetHourCount() const { return mTicks / kHour; }
int64_t QelTime::GetMinuteCount() const { return mTicks / kMinute; }
int64_t QelTime::GetSecondCount() const { return mTicks / kSecond; }

QelTime QelTime::SnapToFrame(bool nearest) const
{
    const int64_t P = GetTicksPerFrame(QelTimeMode::Default);
    if (P == 0) return QelTime(0);
    int64_t f = 0;
    Compose(0, 0, 0, mTicks / P, 0, QelTimeMode::Default, f);
    if (!nearest) return QelTime(f);
    const Wide next = Wide(f) + P;
    return QelTime(Wide(mTicks) - f >= next - mTicks ? Saturate(next) : f);
}

bool QelTime::IsDropFrame(QelTimeMode mode) { return Resolve(mode) == QelTimeMode::NTSC_DropFrame; }

char QelTime::GetFrameSeparator(QelTimeMode mode) { return IsDropFrame(mode) ? ';' : ':'; }

QelTime& QelTime::operator+=(QelTime other)
{
    mTicks = int64_t(Bits(mTicks) + Bits(other.mTicks));
    return *this;
}

QelTime& QelTime::operator-=(QelTime other)
{
    mTicks = int64_t(Bits(mTicks) - Bits(other.mTicks));
    return *this;
}

QelTime operator+(QelTime a, QelTime b) { return a += b; }
QelTime operator-(QelTime a, QelTime b) { return a -= b; }
QelTime operator*(QelTime a, int n) { return QelTime(int64_t(Bits(a.mTicks) * Bits(int64_t(n)))); }
QelTime operator*(QelTime a, QelTime b) { return QelTime(int64_t(Bits(a.mTicks) * Bits(b.mTicks))); }

QelTime operator/(QelTime a, QelTime b)
{
    if (b.mTicks == 0) return QelTime(0);
    if (b.mTicks == -1) return QelTime(int64_t(0 - Bits(a.mTicks))); // INT64_MIN / -1 wraps
    return QelTime(a.mTicks / b.mTicks);
}
