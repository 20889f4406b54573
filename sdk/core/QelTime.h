// QelTime: every time value of the SDK, a signed 64-bit count of ticks at 46186158000 ticks per
// second (divisible by every common whole frame rate). INT64_MAX reads as plus infinity and values
// at or below -INT64_MAX as minus infinity in the text forms. Mode 0 (Default) means the global
// mode, protocol 2 (DefaultProtocol) the global protocol. Mode 7 and values outside 0..17 have no
// frame length: counts are 0, decomposition fails and composition leaves the time unchanged.
// Composition saturates at the 64-bit limits instead of wrapping.
#pragma once

#include <compare>
#include <cstdint>

#include "sdk/core/QelTimeMode.h"

class QelString;

class QelTime {
public:
    static constexpr int64_t kTicksPerSecond = 46186158000;
    static constexpr int64_t kInfinite = INT64_MAX;
    static constexpr int64_t kMinusInfinite = -INT64_MAX;

    constexpr QelTime(int64_t ticks = 0) : mTicks(ticks) {}

    constexpr void Set(int64_t ticks) { mTicks = ticks; }
    constexpr int64_t Get() const { return mTicks; }

    // Seconds -> ticks absorbs floating error (+-0.005 tick) and truncates toward zero.
    void SetSeconds(double seconds);
    double GetSeconds() const;

    // Composition from a time code; fields are ignored by the modes without fields.
    void SetTime(int hours, int minutes, int seconds, int frames, int fields = 0,
                 QelTimeMode mode = QelTimeMode::Default);
    void SetTime(int hours, int minutes, int seconds, int64_t frames, int fields = 0,
                 QelTimeMode mode = QelTimeMode::Default);
    // Plus residual hundredths of a frame, rounded up to a whole tick.
    void SetTimeWithResidual(int hours, int minutes, int seconds, int frames, int fields, int residual,
                             QelTimeMode mode = QelTimeMode::Default);
    // Decomposition; hours are floored, so a negative time has a negative hour and positive rest.
    bool GetTime(int& hours, int& minutes, int& seconds, int& frames, int& fields, int& residual,
                 QelTimeMode mode = QelTimeMode::Default) const;

    void SetFrame(int64_t frames, QelTimeMode mode = QelTimeMode::Default); // with per-mode corrections
    void SetFrames(double frames, QelTimeMode mode = QelTimeMode::Default); // ticks per frame x frames
    int64_t GetFrameCount(QelTimeMode mode = QelTimeMode::Default) const;
    double GetFrameCountPrecise(QelTimeMode mode = QelTimeMode::Default) const;
    int64_t GetFieldCount(QelTimeMode mode = QelTimeMode::Default) const;
    int GetResidual(QelTimeMode mode = QelTimeMode::Default) const;
    // Totals, not time-code fields.
    int64_t GetHourCount() const;
    int64_t GetMinuteCount() const;
    int64_t GetSecondCount() const;
    // The frame of the global mode at or before the time; with nearest, the nearer of it and the
    // next one (the next one on a tie).
    QelTime SnapToFrame(bool nearest = false) const;

    static int64_t GetTicksPerFrame(QelTimeMode mode = QelTimeMode::Default);
    static bool IsDropFrame(QelTimeMode mode = QelTimeMode::Default);
    static char GetFrameSeparator(QelTimeMode mode = QelTimeMode::Default);
    static double GetFrameRate(QelTimeMode mode);
    static QelTimeMode ConvertFrameRateToTimeMode(double rate, double precision);

    // Global state; mode 0 changes nothing here, and repeating the last mode changes nothing
    // except for Custom, whose rate is taken when valid.
    static void SetGlobalTimeMode(QelTimeMode mode, double customRate = 0.0);
    static QelTimeMode GetGlobalTimeMode();
    static void SetGlobalTimeProtocol(QelTimeProtocol protocol);
    static QelTimeProtocol GetGlobalTimeProtocol();

    // Text forms. The buffer form writes at most size bytes (an empty text when it does not fit;
    // 32 bytes always do); info 1..6 picks the fields. The string form appends the time-code
    // elements start..end (0 hours .. 5 residual) or gives the frame count.
    char* GetTimeString(char* buffer, uint16_t& size, int info, QelTimeMode mode = QelTimeMode::Default,
                        QelTimeProtocol protocol = QelTimeProtocol::DefaultProtocol) const;
    QelString GetTimeString(int start, int end, QelTimeMode mode = QelTimeMode::Default,
                            QelTimeProtocol protocol = QelTimeProtocol::DefaultProtocol) const;
    // Reads either text form back; false (time unchanged) for an empty text, one of more than 18
    // characters, a forbidden character or no number.
    bool SetTimeString(const char* text, QelTimeMode mode = QelTimeMode::Default,
                       QelTimeProtocol protocol = QelTimeProtocol::DefaultProtocol);

    // Tick arithmetic; overflow wraps as 64-bit two's complement, a division by 0 gives 0.
    QelTime& operator+=(QelTime other);
    QelTime& operator-=(QelTime other);
    friend QelTime operator+(QelTime a, QelTime b);
    friend QelTime operator-(QelTime a, QelTime b);
    friend QelTime operator*(QelTime a, int n);
    friend QelTime operator*(QelTime a, QelTime b);
    friend QelTime operator/(QelTime a, QelTime b);
    friend constexpr bool operator==(QelTime a, QelTime b) { return a.mTicks == b.mTicks; }
    friend constexpr auto operator<=>(QelTime a, QelTime b) { return a.mTicks <=> b.mTicks; }

private:
    int64_t mTicks;
};

// Flat forms of the global-mode calls.
inline QelTimeMode QelTime::GetGlobalTimeMode() { return QelGetGlobalTimeMode(); }
inline void QelTime::SetGlobalTimeProtocol(QelTimeProtocol protocol) { QelSetGlobalTimeProtocol(protocol); }
inline QelTimeProtocol QelTime::GetGlobalTimeProtocol() { return QelGetGlobalTimeProtocol(); }
