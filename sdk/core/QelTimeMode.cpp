#include "sdk/core/QelTimeMode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

namespace {

constexpr int kListed = QelTimeModeRow::kListedForSMPTE | QelTimeModeRow::kListedForFrameCount;

// Frames per second, short name, mode, file code, long name, list flags; indexed by mode.
// The Custom row's short name is the table's buffer, filled when a custom rate is set.
constexpr QelTimeModeRow kTimeModeRows[kQelTimeModeCount] = {
    {0.0, nullptr, 0, 0, nullptr, 0},
    {120.0, "120", 1, 8, "120 fps", kListed},
    {100.0, "100", 2, 7, "100 fps", kListed},
    {60.0, "60", 3, 6, "60 fps", kListed},
    {50.0, "50", 4, 5, "50 fps", kListed},
    {48.0, "48", 5, 0, "48 fps", kListed},
    {30.0, "30", 6, 3, "30 fps", kListed},
    {0.0, nullptr, 0, 0, nullptr, 0},
    {29.97002997002997, "29.97 drop", 8, 4, "NTSC Drop", kListed},
    {29.97002997002997, "29.97 full", 9, 9, "NTSC Full", kListed},
    {25.0, "25", 10, 2, "PAL", kListed},
    {24.0, "24", 11, 1, "24 fps", kListed},
    {1000.0, "1000", 12, 11, "1000 fps", 0},
    {23.976023976023978, "23.976", 13, 0, "23.976 fps", kListed},
    {12.5, nullptr, 14, 0, "Custom", kListed},
    {96.0, "96", 15, 0, "96 fps", kListed},
    {72.0, "72", 16, 0, "72 fps", kListed},
    {59.94005994005994, "59.94", 17, 0, "59.94 fps", kListed},
};

constexpr int64_t TicksPerFrameOf(double rate)
{
    return rate > 0.0 ? int64_t(double(QelTime::kTicksPerSecond) / rate) : 0;
}

// The frame lengths the conversions are written against.
static_assert(TicksPerFrameOf(kTimeModeRows[1].framesPerSecond) == 384884650);
static_assert(TicksPerFrameOf(kTimeModeRows[5].framesPerSecond) == 962211625);
static_assert(TicksPerFrameOf(kTimeModeRows[8].framesPerSecond) == 1541078138);
static_assert(TicksPerFrameOf(kTimeModeRows[13].framesPerSecond) == 1926347673);
static_assert(TicksPerFrameOf(kTimeModeRows[15].framesPerSecond) == 481105812);
static_assert(TicksPerFrameOf(kTimeModeRows[16].framesPerSecond) == 641474416);
static_assert(TicksPerFrameOf(kTimeModeRows[17].framesPerSecond) == 770539069);

constexpr int kCustomRow = int(QelTimeMode::Custom);

constexpr QelTimeModeTable MakeTable(char* customShortName)
{
    QelTimeModeTable table{};
    for (int i = 0; i < kQelTimeModeCount; ++i) table.rows[i] = kTimeModeRows[i];
    table.rows[kCustomRow].shortName = customShortName;
    return table;
}

extern QelTimeModeTable gTable;
constinit QelTimeModeTable gTable = MakeTable(gTable.customShortName);

constinit int gCurrentRow = -1; // none yet: row 6
constinit int gLastMode = int(QelTimeMode::Frames30);
constinit QelTimeProtocol gProtocol = QelTimeProtocol::FrameCount;

bool InTable(QelTimeMode mode) { return unsigned(mode) < unsigned(kQelTimeModeCount); }

int CurrentRow() { return gCurrentRow < 0 ? int(QelTimeMode::Frames30) : gCurrentRow; }

void SetCustomRate(double rate)
{
    QelTimeModeRow& row = gTable.rows[kCustomRow];
    row.framesPerSecond = rate;
    if (QelSnprintf(gTable.customShortName, sizeof gTable.customShortName, "%g", rate) < 0)
        gTable.customShortName[0] = 0;
}

void MakeCurrent(int mode, double customRate)
{
    gLastMode = mode;
    gCurrentRow = mode;
    if (mode == kCustomRow && QelIsValidCustomFrameRate(customRate)) SetCustomRate(customRate);
}

bool IsUnlisted(const QelTimeModeRow& row, QelTimeProtocol protocol)
{
    if (row.listFlags == 0) return true;
    if (protocol == QelTimeProtocol::SMPTE) return !(row.listFlags & QelTimeModeRow::kListedForSMPTE);
    if (protocol == QelTimeProtocol::FrameCount) return !(row.listFlags & QelTimeModeRow::kListedForFrameCount);
    return false;
}

// The leading decimal number of a text (after white space), 0 when there is none. Only plain
// decimal forms count: no hexadecimal, infinity or NaN spellings.
double LeadingDecimal(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    const bool digit = *q >= '0' && *q <= '9';
    const bool dotDigit = *q == '.' && q[1] >= '0' && q[1] <= '9';
    if (!digit && !dotDigit) return 0.0;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return 0.0;
    return std::strtod(p, nullptr);
}

} // namespace

const QelTimeModeRow* QelGetTimeModeRow(QelTimeMode mode)
{
    return InTable(mode) ? &gTable.rows[int(mode)] : nullptr;
}

bool QelTimeModeRow::GetFrameRateFraction(uint32_t& numerator, uint32_t& denominator) const
{
    switch (mode) {
    case int(QelTimeMode::NTSC_DropFrame):
    case int(QelTimeMode::NTSC_FullFrame):
        numerator = 2997002997u;
        denominator = 100000000u;
        return true;
    case int(QelTimeMode::Film_FullFrame):
        numerator = 2397602397u;
        denominator = 100000000u;
        return true;
    case int(QelTimeMode::Frames5994):
        numerator = 2997002997u;
        denominator = 50000000u;
        return true;
    default: break;
    }
    const double rate = framesPerSecond;
    if (std::isfinite(rate) && rate >= 0.0 && rate <= double(UINT32_MAX)) {
        if (rate == std::trunc(rate)) {
            numerator = uint32_t(rate);
            denominator = 1;
            return true;
        }
        // Eight decimals as long as the numerator fits; faster custom rates keep fewer.
        for (uint32_t scale = 100000000u; scale >= 10u; scale /= 10u) {
            const double scaled = std::trunc(rate * double(scale));
            if (scaled <= double(UINT32_MAX)) {
                numerator = uint32_t(scaled);
                denominator = scale;
                return true;
            }
        }
    }
    numerator = 0;
    denominator = 1;
    return false;
}

void QelSetGlobalTimeMode(QelTimeMode mode, double customRate)
{
    if (!InTable(mode)) return;
    if (int(mode) == gTable.rows[CurrentRow()].mode) return;
    MakeCurrent(int(mode), customRate);
}

void QelTime::SetGlobalTimeMode(QelTimeMode mode, double customRate)
{
    if (mode == QelTimeMode::Default || !InTable(mode)) return;
    if (mode != QelTimeMode::Custom && int(mode) == gLastMode) return;
    MakeCurrent(int(mode), customRate);
}

QelTimeMode QelGetGlobalTimeMode() { return QelTimeMode(gTable.rows[CurrentRow()].mode); }

void QelSetGlobalTimeProtocol(QelTimeProtocol protocol) { gProtocol = protocol; }

QelTimeProtocol QelGetGlobalTimeProtocol() { return gProtocol; }

void QelInitGlobalTimeMode()
{
    if (gCurrentRow < 0) gCurrentRow = int(QelTimeMode::Frames30);
}

double QelGetTimeModeFrameRate(QelTimeMode mode)
{
    return InTable(mode) ? gTable.rows[int(mode)].framesPerSecond : 0.0;
}

const char* QelGetTimeModeShortName(QelTimeMode mode)
{
    return InTable(mode) ? gTable.rows[int(mode)].shortName : nullptr;
}

const char* QelGetTimeModeName(QelTimeMode mode)
{
    return InTable(mode) ? gTable.rows[int(mode)].longName : nullptr;
}

int QelGetTimeModeFileCode(QelTimeMode mode) { return InTable(mode) ? gTable.rows[int(mode)].fileCode : 0; }

QelTimeMode QelGetTimeModeFromFileCode(int code)
{
    for (const QelTimeModeRow& row : gTable.rows)
        if (row.fileCode == code) return QelTimeMode(row.mode);
    return QelTimeMode::Frames30;
}

QelTimeMode QelGetTimeModeFromName(const char* text)
{
    if (!text) text = "";
    for (const QelTimeModeRow& row : gTable.rows) {
        if (row.mode == 0) continue;
        if ((row.shortName && std::strcmp(text, row.shortName) == 0) ||
            (row.longName && std::strcmp(text, row.longName) == 0))
            return QelTimeMode(row.mode);
    }
    const double rate = LeadingDecimal(text);
    if (QelIsValidCustomFrameRate(rate)) SetCustomRate(rate);
    return QelTimeMode::Custom;
}

size_t QelGetTimeModeNameList(char* buffer, size_t size, QelTimeProtocol protocol)
{
    if (!buffer) size = 0;
    size_t length = 0;
    auto put = [&](const char* text) {
        for (; *text; ++text, ++length)
            if (length + 1 < size) buffer[length] = *text;
    };
    if (protocol == QelTimeProtocol::SMPTE || protocol == QelTimeProtocol::FrameCount) {
        for (int i = 0; i < kQelTimeModeCount; ++i) {
            const QelTimeModeRow& row = gTable.rows[i];
            if (IsUnlisted(row, protocol) || !row.longName) continue;
            put(row.longName);
            if (i != kQelTimeModeCount - 1) put("~");
        }
    }
    if (size > 0) buffer[length < size ? length : size - 1] = 0;
    return length;
}

int QelGetTimeModeListIndex(QelTimeMode mode)
{
    const QelTimeProtocol protocol = gProtocol;
    int unlisted = 0;
    for (int i = 0; i < kQelTimeModeCount; ++i) {
        const QelTimeModeRow& row = gTable.rows[i];
        if (IsUnlisted(row, protocol)) ++unlisted;
        if (row.mode == int(mode)) return i - unlisted;
    }
    return 0;
}

bool QelIsValidCustomFrameRate(double rate)
{
    if (!(rate >= 1.0) || !std::isfinite(rate)) return false;
    const double ticks = 46186158.0 * (1000.0 / rate);
    return ticks == std::trunc(ticks);
}

bool QelGetNearestCustomFrameRate(double rate, double& out)
{
    if (std::isnan(rate)) return false;
    // Below 1 every step only climbs towards 1, the first valid rate; skip the climb.
    if (rate < 1.0) rate = 1.0;
    while (std::trunc(rate) < 6000.0) {
        if (QelIsValidCustomFrameRate(rate)) {
            out = rate;
            return true;
        }
        rate = std::trunc(rate + 1.0);
    }
    return false;
}

double QelTime::GetFrameRate(QelTimeMode mode)
{
    if (mode == QelTimeMode::Default) mode = QelGetGlobalTimeMode();
    return QelGetTimeModeFrameRate(mode);
}

QelTimeMode QelTime::ConvertFrameRateToTimeMode(double rate, double precision)
{
    for (int i = 1; i < kQelTimeModeCount; ++i) {
        const double rho = gTable.rows[i].framesPerSecond;
        if (rho - precision <= rate && rate <= rho + precision) return QelTimeMode(i);
    }
    return QelTimeMode::Default;
}

int64_t QelTime::GetTicksPerFrame(QelTimeMode mode)
{
    if (mode == QelTimeMode::Default) mode = QelGetGlobalTimeMode();
    if (mode == QelTimeMode::Default || !InTable(mode)) return 0;
    return TicksPerFrameOf(gTable.rows[int(mode)].framesPerSecond);
}
