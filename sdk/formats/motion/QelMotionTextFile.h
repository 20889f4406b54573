// QelMotionTextFile: the base of every line-oriented text motion file (ASF, AMC, BVH, HTR, TRC,
// AOA). One object stands for one file opened for reading ("r") or writing ("w"). Reading offers a
// line reader that skips blank and comment lines, a cursor over the current line, a tokenizer
// driven by character sets, case-insensitive keyword tables and number readers; writing offers an
// indented print. Numbers are read and written without the locale. A file opened for writing is
// written to a temporary file beside the target and renamed over it by Close, so a failed or
// abandoned write never leaves a half file in place of the old one.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

class QelIOSettings;

// One entry of a keyword table; a table ends with an entry whose text is empty.
struct QelMotionKeyword {
    const char* text;
    int32_t count;
};

using QelMotionMessageSink = void (*)(const char* message);

// The time of frame k: start + period * k; false when that leaves the time range, as a file's
// frame count or rate can make it.
inline bool QelMotionFrameTime(QelTime start, QelTime period, int64_t k, QelTime& out)
{
    int64_t product = 0, sum = 0;
    if (__builtin_mul_overflow(period.Get(), k, &product) || __builtin_add_overflow(start.Get(), product, &sum))
        return false;
    out = QelTime(sum);
    return true;
}

// The frames an import reads of a file holding fileFrames: the count the settings ask for, cut to
// the file's (the setting is cut with it); no count, or 0, asks for every frame.
int QelMotionImportFrameCount(QelIOSettings* settings, int fileFrames);

class QelMotionTextFile {
public:
    static constexpr int64_t kInitialCapacity = 10240;
    // A line longer than this ends the read as if the file ended there.
    static constexpr int64_t kMaxLineLength = int64_t(1) << 30;
    static constexpr int kMaxToken = 1023;
    // Bytes kept readable after the line's end, so a number can be loaded eight bytes at a time.
    static constexpr int64_t kLinePadding = 8;
    // Lines are cut from pieces of the file this large.
    static constexpr size_t kReadPieceSize = size_t(16) << 10;
    // The status texts the motion plug-ins share.
    static constexpr const char* kNotOpened = "File not opened";
    static constexpr const char* kCorruptFile = "File is corrupted (or invalid)";

    QelMotionTextFile(const char* formatName, const char* separators, const char* comments, bool messages);
    virtual ~QelMotionTextFile();
    QelMotionTextFile(const QelMotionTextFile&) = delete;
    QelMotionTextFile& operator=(const QelMotionTextFile&) = delete;

    // Mode "r" or "w". After opening for reading, the first content line is current.
    bool Open(const char* path, const char* mode);
    // For a written file: true when the stream was open, every byte was written and the file took
    // the target's place.
    bool Close();
    // A file being written is dropped at Close instead of replacing the target.
    void Abandon() { mAbandoned = true; }
    bool Rewind();

    bool NextLine();

    const char* SkipSeparators(const char* position) const;
    bool PeekChar(char& c) const;
    bool GetChar(char& c);
    bool ReadToken(QelString& token);
    // At most limit characters and a NUL (the buffer holds limit + 1 bytes).
    bool ReadToken(char* buffer, int limit);
    bool ReadInt(int& value);
    bool ReadDouble(double& value, double factor);
    // ReadDouble count times; false at the first that fails (values before it are read).
    bool ReadDoubles(double* values, int count, double factor);
    bool ReadLimitPair(double& minimum, double& maximum, double factor);
    bool ReadDouble3(double values[3], double factor);

    int MatchKeyword(QelMotionKeyword* table);
    int PeekKeyword(const QelMotionKeyword* table) const;
    static void ResetKeywordCounts(QelMotionKeyword* table);
    static bool IsInSet(char c, const char* set);
    // The text (after blanks) starts with a number, as a "%lf" conversion would find one.
    static bool StartsWithNumber(const char* text);
    // The position after the keyword when the text starts with it ignoring case, else null.
    static const char* MatchPrefix(const char* text, const char* keyword);

    bool Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetDebugSink(QelMotionMessageSink sink) { mDebugSink = sink; }
    void SetWarningSink(QelMotionMessageSink sink) { mWarningSink = sink; }
    void SetErrorSink(QelMotionMessageSink sink) { mErrorSink = sink; }

    // Callers format numbers with FormatNumber, never with printf's locale-bound conversions.
    int Print(int indent, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // "%.<precision>g" without the locale.
    struct Number {
        char text[40];
    };
    static Number FormatNumber(double value, int precision = 6);
    // "%.<decimals>f" without the locale; magnitudes too long for the text come out as "inf".
    static Number FormatFixed(double value, int decimals);

    const char* SetSkipSet(const char* set);
    const char* SetDelimiterSet(const char* set);

    int GetLineNumber() const { return mLineNumber; }
    bool IsEndOfFile() const { return mEndOfFile; }
    bool IsOpen() const { return mFile != nullptr; }
    const char* GetCursor() const { return mCursor; }
    const char* GetLine() const { return mLine; }
    // Bytes of the file after the current read position; bounds counts a file announces.
    int64_t GetRemainingBytes() const;
    QelIOSettings* GetIOSettings() const { return mIOSettings; }
    void SetIOSettings(QelIOSettings* settings) { mIOSettings = settings; }

private:
    bool ReadRawLine();
    const char* ReadDoubleAt(const char* p, double& value, double factor) const;
    // Reads the next piece of the file into the read buffer; false at its end or on an error.
    bool FillReadBuffer();
    void DropReadBuffer() { mReadStart = mReadEnd = 0; }
    void EmptyLine();
    bool Message(QelMotionMessageSink sink, const char* prefix, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    // The three character sets as one table, so a test is a load rather than a search of the set.
    void BuildCharClasses();
    // Clears the kind's bit for the characters of the previous set, then sets it for the new set's.
    void MarkCharClass(const char* previous, const char* set, uint8_t kind);
    bool IsSkip(char c) const { return (mCharClasses[uint8_t(c)] & kSkipClass) != 0; }
    bool IsDelimiter(char c) const { return (mCharClasses[uint8_t(c)] & kDelimiterClass) != 0; }
    bool IsComment(char c) const { return (mCharClasses[uint8_t(c)] & kCommentClass) != 0; }
    static constexpr uint8_t kSkipClass = 1, kDelimiterClass = 2, kCommentClass = 4;

    std::FILE* mFile = nullptr;
    int32_t mLineNumber = 0;
    int64_t mCapacity = kInitialCapacity;
    char* mLine = nullptr;
    char* mCursor = nullptr;
    // Reading: lines are cut from a buffer filled by whole pieces of the file rather than read a
    // character at a time; [mReadStart, mReadEnd) are the bytes not yet taken.
    char* mReadBuffer = nullptr;
    size_t mReadStart = 0;
    size_t mReadEnd = 0;
    bool mMessages;
    const char* mSkipSet;
    const char* mDelimiterSet;
    const char* mComments;
    const char* mFormatName;
    uint8_t mCharClasses[256] = {};
    bool mEndOfFile = true;
    QelMotionMessageSink mDebugSink = nullptr;
    QelMotionMessageSink mWarningSink = nullptr;
    QelMotionMessageSink mErrorSink = nullptr;
    QelIOSettings* mIOSettings = nullptr;
    // Writing: the temporary file and the target it replaces at Close.
    QelString mTemporaryPath;
    QelString mTargetPath;
    bool mAbandoned = false;
};
