// Time modes (frame rates), time protocols and the process-wide time-mode table.
// The table has one row per mode 0..17, indexed by mode; rows 0 and 7 are empty (mode field 0).
// It is built before any SDK call and only the Custom row (14) changes afterwards: its rate and
// the 20-byte buffer that holds its short name. The global mode, the global protocol and the
// Custom row are plain process-wide variables: use them from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

enum class QelTimeMode : int {
    Default = 0, // the global mode
    Frames120 = 1,
    Frames100 = 2,
    Frames60 = 3,
    Frames50 = 4,
    Frames48 = 5,
    Frames30 = 6,
    Frames30_DROP = 7, // an empty row
    NTSC_DropFrame = 8,
    NTSC_FullFrame = 9,
    PAL = 10,
    Frames24 = 11,
    Frames1000 = 12,
    Film_FullFrame = 13,
    Custom = 14,
    Frames96 = 15,
    Frames72 = 16,
    Frames5994 = 17,
};

inline constexpr int kQelTimeModeCount = 18;

// How a time is shown and read as text.
enum class QelTimeProtocol : int {
    SMPTE = 0,
    FrameCount = 1,
    DefaultProtocol = 2, // the global protocol
};

struct QelTimeModeRow {
    static constexpr int kListedForSMPTE = 1;
    static constexpr int kListedForFrameCount = 2;

    double framesPerSecond;
    const char* shortName; // null for the empty rows
    int mode;
    int fileCode; // the mode's number in the "TimeMode" field of older native files
    const char* longName;
    int listFlags;

    // The rate as numerator / denominator. False, with (0, 1), when the rate has no such form in
    // unsigned 32-bit numbers.
    bool GetFrameRateFraction(uint32_t& numerator, uint32_t& denominator) const;
};

struct QelTimeModeTable {
    QelTimeModeRow rows[kQelTimeModeCount];
    char customShortName[20];
};

// The row of a mode (0 gives row 0, not the global mode); null outside 0..17.
const QelTimeModeRow* QelGetTimeModeRow(QelTimeMode mode);

// Global mode and protocol. This form accepts mode 0 and compares with the current row's mode.
void QelSetGlobalTimeMode(QelTimeMode mode, double customRate = 0.0);
QelTimeMode QelGetGlobalTimeMode();
void QelSetGlobalTimeProtocol(QelTimeProtocol protocol);
QelTimeProtocol QelGetGlobalTimeProtocol();
// Makes row 6 (30 fps) current when no mode has been set yet.
void QelInitGlobalTimeMode();

// Row queries; mode 0 reads row 0. Out-of-range modes give 0, 0.0 or null.
double QelGetTimeModeFrameRate(QelTimeMode mode);
const char* QelGetTimeModeShortName(QelTimeMode mode);
const char* QelGetTimeModeName(QelTimeMode mode);
int QelGetTimeModeFileCode(QelTimeMode mode);
// First row whose file code matches; 6 when none does.
QelTimeMode QelGetTimeModeFromFileCode(int code);
// Exact short or long name; otherwise Custom, taking the text's leading number as the custom rate
// when that is a valid one.
QelTimeMode QelGetTimeModeFromName(const char* text);
// The long names listed for the protocol, "~"-separated, into buffer (size bytes, terminator
// included; a list that does not fit is cut). Returns the length of the whole list.
size_t QelGetTimeModeNameList(char* buffer, size_t size, QelTimeProtocol protocol);
// Position of the mode in the name list of the global protocol.
int QelGetTimeModeListIndex(QelTimeMode mode);

// A custom rate is valid when it is at least 1 and a frame is a whole number of ticks.
bool QelIsValidCustomFrameRate(double rate);
// The first valid custom rate at or above rate (rate, then whole numbers upward) below 6000.
bool QelGetNearestCustomFrameRate(double rate, double& out);
