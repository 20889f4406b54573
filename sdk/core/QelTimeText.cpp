// The text forms of a time: a time code (hours, minutes, seconds, frames and hundredths of a frame)
// or a frame count, and the parser that reads both back. Texts read here come from files and
// settings, so the parser is bounded (18 characters), does its own integer reading (saturating,
// never undefined on overflow) and rejects non-finite numbers.
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

namespace {

constexpr size_t kMaxTextLength = 18;

QelTimeProtocol ResolveProtocol(QelTimeProtocol protocol)
{
    return protocol == QelTimeProtocol::DefaultProtocol ? QelGetGlobalTimeProtocol() : protocol;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "%d": white space, an optional sign and at least one digit; saturates at the int range.
bool ReadInt(const char*& p, int& out)
{
    const char* q = p;
    while (IsSpace(*q)) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!IsDigit(*q)) return false;
    int64_t v = 0;
    for (; IsDigit(*q); ++q) {
        v = v * 10 + (*q - '0');
        if (v > int64_t(INT_MAX) + 1) v = int64_t(INT_MAX) + 1;
    }
    if (negative) v = -v;
    out = v > INT_MAX ? INT_MAX : int(v);
    p = q;
    return true;
}

// "%lf", finite values only.
bool ReadDouble(const char*& p, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    out = v;
    p = end;
    return true;
}

int64_t TruncateToFrames(double v)
{
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v < -9223372036854775808.0) return INT64_MIN;
    return int64_t(v);
}

// Adds g hundredths of a frame, rounded up to a whole tick.
int64_t AddHundredths(int64_t ticks, int64_t g, QelTimeMode mode)
{
    QelTime q(0);
    q.SetFrame(g, mode);
    const __int128 sum = __int128(ticks) + (__int128(q.Get()) + 99) / 100;
    return sum > INT64_MAX ? INT64_MAX : sum < INT64_MIN ? INT64_MIN : int64_t(sum);
}

// Frame-count text: "x", "x*", "x (r)", "- x (r)" or "(r)".
bool ParseFrameCount(const char* text, QelTimeMode mode, int64_t& ticks)
{
    const bool minus = text[0] == '-';
    const char* p = text;
    double x = 0.0;
    bool haveNumber = ReadDouble(p, x);
    if (!haveNumber && minus) {
        // The frame-count text writes negative times as "- 5 (70)": read it back.
        const char* q = text + 1;
        while (IsSpace(*q)) ++q;
        if (IsDigit(*q) || (*q == '.' && IsDigit(q[1]))) {
            p = q;
            haveNumber = ReadDouble(p, x);
            x = -x;
        }
    }

    int64_t g = 0;
    if (haveNumber) {
        const double whole = std::trunc(x);
        g = int64_t(std::floor((x - whole) * 100.0 + 0.5));
        while (IsSpace(*p)) ++p;
        int r = 0;
        if (*p == '(' && ReadInt(++p, r)) {
            g = minus ? -int64_t(r) : int64_t(r);
            if (g < 0) g = -100 - g;
        }
        QelTime t(ticks);
        t.SetFrame(TruncateToFrames(whole), mode);
        ticks = t.Get();
    } else {
        const char* q = minus ? text + 1 : text;
        int r = 0;
        if (*q != '(' || !ReadInt(++q, r)) return false;
        g = !minus ? int64_t(r) : r > 0 ? int64_t(r) - 100 : int64_t(r) + 100;
        ticks = 0;
    }
    if (g != 0) ticks = AddHundredths(ticks, g, mode);
    return true;
}

// Time-code text: up to five numbers separated by ':' (or ';', '(' and '.').
bool ParseTimeCode(char* text, QelTimeMode mode, QelTime& time)
{
    bool decimal = false;
    for (char* c = text; *c; ++c) {
        if (*c == '(' || *c == ';') {
            *c = ':';
        } else if (*c == '.') {
            *c = ':';
            decimal = true;
        } else if (!(*c == ' ' || *c == ')' || *c == '-' || *c == ':' || IsDigit(*c))) {
            return false;
        }
    }
    int fields[5] = {0, 0, 0, 0, 0};
    const char* p = text;
    if (!ReadInt(p, fields[0])) return false;
    for (int n = 1; n < 5; ++n) {
        while (IsSpace(*p)) ++p;
        if (*p != ':') break;
        ++p;
        if (!ReadInt(p, fields[n])) break;
    }
    // "10.5" is ten frames and a half.
    if (decimal && fields[4] < 10) fields[4] = fields[4] < -INT_MAX / 10 ? INT_MIN : fields[4] * 10;
    time.SetTimeWithResidual(fields[0], fields[1], fields[2], fields[3], 0, fields[4], mode);
    return true;
}

} // namespace

char* QelTime::GetTimeString(char* buffer, uint16_t& size, int info, QelTimeMode mode,
                             QelTimeProtocol protocol) const
{
    if (!buffer || size == 0) return buffer;
    buffer[0] = 0;
    protocol = ResolveProtocol(protocol);
    const int64_t t = mTicks;
    const bool plusInfinity = t >= kInfinite;
    const bool minusInfinity = t <= kMinusInfinite;
    char text[64];
    text[1] = text[0] = 0;
    char* out = text + 1; // room for a leading '-'
    const size_t room = sizeof text - 1;

    if (protocol != QelTimeProtocol::SMPTE) {
        const int64_t P = GetTicksPerFrame(mode);
        const int64_t N = P ? t / P : 0;
        const int64_t absN = N == INT64_MIN ? INT64_MAX : N < 0 ? -N : N;
        const int R = GetResidual(mode);
        switch (info) {
        case 1:
        case 2:
        case 3:
        case 4:
            if (plusInfinity || minusInfinity) QelSnprintf(out, room, "---");
            else if (t < 0) QelSnprintf(out, room, "- %" PRId64, absN);
            else QelSnprintf(out, room, "%" PRId64, N);
            break;
        case 5:
            if (plusInfinity) QelSnprintf(out, room, "  ---");
            else if (minusInfinity) QelSnprintf(out, room, "- ---");
            else if (t < 0) QelSnprintf(out, room, R ? "- %" PRId64 "*" : "- %" PRId64, absN);
            else QelSnprintf(out, room, R ? "%" PRId64 "*" : "%" PRId64, N);
            break;
        case 6:
            if (plusInfinity) QelSnprintf(out, room, "  --- (--)");
            else if (minusInfinity) QelSnprintf(out, room, "- --- (--)");
            else if (t < 0) QelSnprintf(out, room, "- %" PRId64 " (%02d)", absN, R);
            else QelSnprintf(out, room, "%" PRId64 " (%02d)", N, R);
            break;
        default: break;
        }
    } else {
        int h, m, s, f, d, r;
        if (GetTime(h, m, s, f, d, r, mode)) {
            const char sep = GetFrameSeparator(mode);
            switch (info) {
            case 1: QelSnprintf(out, room, "%03d", h); break;
            case 2: QelSnprintf(out, room, "%03d:%02d", h, m); break;
            case 3: QelSnprintf(out, room, "%03d:%02d:%02d", h, m, s); break;
            case 4: QelSnprintf(out, room, "%03d:%02d:%02d%c%02d", h, m, s, sep, f); break;
            case 5:
                if (plusInfinity) QelSnprintf(out, room, "---:--:--%c--", sep);
                else if (minusInfinity) QelSnprintf(out, room, "- ---:--:--%c--", sep);
                else QelSnprintf(out, room, r ? "%03d:%02d:%02d%c%02d*" : "%03d:%02d:%02d%c%02d", h, m, s, sep, f);
                break;
            case 6:
                if (plusInfinity) QelSnprintf(out, room, "---:--:--%c-- (--)", sep);
                else if (minusInfinity) QelSnprintf(out, room, "- ---:--:--%c-- (--)", sep);
                else QelSnprintf(out, room, "%03d:%02d:%02d%c%02d (%02d)", h, m, s, sep, f, r);
                break;
            default: break;
            }
        }
    }
    if (t < 0 && out[0] && out[0] != '-') *--out = '-';
    const size_t length = std::strlen(out);
    if (length < size) std::memcpy(buffer, out, length + 1);
    return buffer;
}

QelString QelTime::GetTimeString(int start, int end, QelTimeMode mode, QelTimeProtocol protocol) const
{
    protocol = ResolveProtocol(protocol);
    if (end < start) end = start;
    QelString text;
    char element[32]; // a frame count needs up to 20 characters
    if (protocol == QelTimeProtocol::SMPTE) {
        int h, m, s, f, d, r;
        if (!GetTime(h, m, s, f, d, r, mode)) return text;
        if (start < 1 || start > 5) start = 0;
        for (int e = start; e <= end && e <= 5; ++e) {
            const bool first = text.IsEmpty();
            element[0] = 0;
            switch (e) {
            case 0: QelSnprintf(element, sizeof element, "%03d", h); break;
            case 1: QelSnprintf(element, sizeof element, "%s%02d", first ? "" : ":", m); break;
            case 2: QelSnprintf(element, sizeof element, "%s%02d", first ? "" : ":", s); break;
            case 3:
                if (first) QelSnprintf(element, sizeof element, "%02d", f);
                else QelSnprintf(element, sizeof element, "%c%02d", GetFrameSeparator(mode), f);
                break;
            case 4:
                if (r) QelSnprintf(element, sizeof element, "*");
                break;
            case 5: QelSnprintf(element, sizeof element, "%s(%02d)", first ? "" : " ", r); break;
            }
            text += element;
        }
    } else if (protocol == QelTimeProtocol::FrameCount) {
        const int64_t P = GetTicksPerFrame(mode);
        const double x = P ? std::fabs(double(mTicks) / double(P)) : 0.0;
        const double whole = std::trunc(x);
        QelSnprintf(element, sizeof element, "%" PRId64 "%s", TruncateToFrames(whole), x != whole ? "*" : "");
        text = element;
    }
    if (mTicks < 0 && !text.IsEmpty() && text[0] != '-') text = "-" + text;
    return text;
}

bool QelTime::SetTimeString(const char* text, QelTimeMode mode, QelTimeProtocol protocol)
{
    if (!text) return false;
    size_t length = 0;
    while (length <= kMaxTextLength && text[length]) ++length;
    if (length == 0 || length > kMaxTextLength) return false;
    if (mode == QelTimeMode::Default) mode = QelGetGlobalTimeMode();
    protocol = ResolveProtocol(protocol);

    char copy[kMaxTextLength + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    if (protocol != QelTimeProtocol::SMPTE) {
        int64_t ticks = mTicks;
        if (!ParseFrameCount(copy, mode, ticks)) return false;
        mTicks = ticks;
        return true;
    }
    return ParseTimeCode(copy, mode, *this);
}
