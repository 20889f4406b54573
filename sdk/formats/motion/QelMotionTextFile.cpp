#include "sdk/formats/motion/QelMotionTextFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/io/QelIOSettings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsMotionBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsMotionNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// The end of the run of characters a number can hold (digits, point, signs, exponent letters):
// from_chars stops inside it, so the parse needs no length of the whole rest of the line, which
// would make a long frame line cost its length once per number.
const char* MotionNumberEnd(const char* p)
{
    while (IsMotionNumberChar(*p)) ++p;
    return p;
}

// Plain decimals ([-]digits[.digits], no exponent) whose digits make an integer within 2^53, the
// common case of a motion file: one division by an exact power of ten rounds once, to the same
// double the full conversion gives. Null for anything else, which the full conversion then reads.
// Inlined with its callers: a frame line is little else than such numbers.
[[gnu::always_inline]] inline const char* ParseMotionPlainDecimal(const char* p, double& value)
{
    const bool negative = *p == '-';
    const char* c = negative ? p + 1 : p;
    const char* digitsStart = c;
    uint64_t mantissa = 0;
    unsigned d;
    while ((d = unsigned(*c) - '0') <= 9) {
        mantissa = mantissa * 10 + d;
        ++c;
    }
    int64_t digits = c - digitsStart;
    int64_t decimals = 0;
    if (*c == '.') {
        const char* fractionStart = ++c;
        while ((d = unsigned(*c) - '0') <= 9) {
            mantissa = mantissa * 10 + d;
            ++c;
        }
        decimals = c - fractionStart;
        digits += decimals;
    }
    // Up to 19 digits the integer cannot wrap.
    double magnitude = 0.0;
    if (digits <= 0 || digits > 19 || IsMotionNumberChar(*c) || !QelExactDecimalToDouble(mantissa, -decimals, magnitude))
        return nullptr;
    value = negative ? -magnitude : magnitude;
    return c;
}

// The "[-]digits.digits" form within the eight bytes after the sign (at most six digits), the
// number of a frame line, read in one load: the digits are found by a mask and joined across the
// point, so the mantissa and the point's place are what the digit loops find. The eight bytes must
// be readable past the line's NUL. Null for any other form.
[[gnu::always_inline]] inline const char* ParseMotionShortDecimal(const char* p, double& value)
{
    constexpr uint64_t kOnes = 0x0101010101010101;
    const bool negative = *p == '-';
    const char* c = negative ? p + 1 : p;
    uint64_t bytes;
    std::memcpy(&bytes, c, sizeof bytes);
    // A nonzero byte for each character that is no digit. Only a byte of 0xFA or more carries into
    // the next one, and it is no digit itself: the first nonzero byte is right.
    const uint64_t other = ((bytes & (kOnes * 0xF0)) ^ (kOnes * 0x30)) |
                           (((bytes + kOnes * 0x06) & (kOnes * 0xF0)) ^ (kOnes * 0x30));
    if (other == 0) return nullptr;
    const int point = __builtin_ctzll(other) >> 3;
    if (c[point] != '.') return nullptr;
    // The point's byte in `other` is the one bit 0x10 (no digit before it carries into it):
    // clearing the lowest bit clears the point.
    const uint64_t after = other & (other - 1);
    // Digits fill the rest of the eight bytes: a longer number.
    if (after == 0) return nullptr;
    const int end = __builtin_ctzll(after) >> 3;
    const int digits = end - 1;
    if (digits == 0 || IsMotionNumberChar(c[end])) return nullptr;
    // The point is at most the seventh byte here, so no shift below reaches 64.
    const uint64_t whole = bytes & ((uint64_t(1) << (8 * point)) - 1);
    const uint64_t joined = whole | ((bytes >> (8 * (point + 1))) << (8 * point));
    // The digits to the top bytes, the first the lowest: zero bytes below them are leading zeros.
    uint64_t v = joined << (64 - 8 * digits);
    v = ((v & (kOnes * 0x0F)) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    const uint64_t mantissa = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    double magnitude = 0.0;
    if (!QelExactDecimalToDouble(mantissa, -int64_t(end - point - 1), magnitude)) return nullptr;
    value = negative ? -magnitude : magnitude;
    return c + end;
}

// Exponents, long digit strings and out-of-range magnitudes, by the full conversion.
[[gnu::noinline]] const char* ParseMotionFullDouble(const char* p, double& value)
{
    const std::from_chars_result result = std::from_chars(p, MotionNumberEnd(p), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Tiny magnitudes read as zero and huge ones as infinities, as strtod gives them.
        const bool negative = *p == '-';
        const char* exponent = p;
        while (exponent < result.ptr && *exponent != 'e' && *exponent != 'E') ++exponent;
        const bool tiny = exponent + 1 < result.ptr && exponent[1] == '-';
        value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
        return result.ptr;
    }
    if (result.ec != std::errc()) return nullptr;
    return result.ptr;
}

// Where a number starts as sscanf's "%lf%n" finds it: after white space and a plus sign.
[[gnu::always_inline]] inline const char* MotionNumberStart(const char* p)
{
    while (IsMotionBlank(*p)) ++p;
    if (*p == '+' && p[1] != '-') ++p;
    return p;
}

// The number at its start (an optional minus sign, then digits or a point).
[[gnu::always_inline]] inline const char* ParseMotionNumberAt(const char* p, double& value)
{
    // A plain decimal starts with a digit or a point: the test below only guards the full conversion.
    if (const char* end = ParseMotionPlainDecimal(p, value)) return end;
    // Words ("inf", "nan") are no numbers here; the readers take infinities only where they say.
    const char* first = *p == '-' ? p + 1 : p;
    if (!((*first >= '0' && *first <= '9') || *first == '.')) return nullptr;
    return ParseMotionFullDouble(p, value);
}

// What sscanf's "%lf%n" accepts of ordinary numbers: leading white space, an optional sign.
[[gnu::always_inline]] inline const char* ParseMotionDouble(const char* p, double& value)
{
    return ParseMotionNumberAt(MotionNumberStart(p), value);
}

// ParseMotionDouble within the current line, whose padding lets the short form load past its end.
[[gnu::always_inline]] inline const char* ParseMotionLineDouble(const char* p, double& value)
{
    p = MotionNumberStart(p);
    if (const char* end = ParseMotionShortDecimal(p, value)) return end;
    return ParseMotionNumberAt(p, value);
}

// Up to nine digits cannot overflow an int and read as from_chars reads them; anything longer
// goes to it.
const char* ParseMotionInt(const char* p, int& value)
{
    while (IsMotionBlank(*p)) ++p;
    if (*p == '+' && p[1] != '-') ++p;
    const bool negative = *p == '-';
    const char* c = negative ? p + 1 : p;
    int number = 0;
    const char* digitsStart = c;
    for (unsigned d; (d = unsigned(*c) - '0') <= 9 && c - digitsStart < 9; ++c) number = number * 10 + int(d);
    if (c > digitsStart && unsigned(*c) - '0' > 9) {
        value = negative ? -number : number;
        return c;
    }
    const std::from_chars_result result = std::from_chars(p, MotionNumberEnd(p), value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

// The infinity words of a limit pair: a prefix test ignoring case.
const char* ParseMotionLimit(const char* p, double& value, double factor)
{
    if (p[0] == '-' && QelMotionTextFile::MatchPrefix(p + 1, "INF")) {
        value = -std::numeric_limits<double>::infinity();
        return p + 4;
    }
    if (QelMotionTextFile::MatchPrefix(p, "INF")) {
        value = std::numeric_limits<double>::infinity();
        return p + 3;
    }
    double number = 0.0;
    const char* end = ParseMotionDouble(p, number);
    if (!end) return nullptr;
    value = number * factor;
    return end;
}

} // namespace

QelMotionTextFile::QelMotionTextFile(const char* formatName, const char* separators, const char* comments,
                                     bool messages)
    : mMessages(messages), mSkipSet(separators), mDelimiterSet(separators), mComments(comments ? comments : ""),
      mFormatName(formatName)
{
    BuildCharClasses();
    mLine = static_cast<char*>(QelMalloc(size_t(mCapacity + kLinePadding)));
    if (mLine) std::memset(mLine, 0, size_t(mCapacity + kLinePadding));
    mCursor = mLine;
}

QelMotionTextFile::~QelMotionTextFile()
{
    if (mFile) {
        // An object destroyed while writing never saved on purpose.
        mAbandoned = true;
        Close();
    }
    QelFree(mLine);
    QelFree(mReadBuffer);
}

void QelMotionTextFile::EmptyLine()
{
    if (mLine) mLine[0] = '\0';
    mCursor = mLine;
}

bool QelMotionTextFile::Open(const char* path, const char* mode)
{
    mLineNumber = 0;
    if (mFile) Close();
    mAbandoned = false;
    if (!path || !mode || !mLine) {
        mEndOfFile = true;
        return false;
    }
    const bool writing = mode[0] == 'w';
    if (writing) {
        // The shared check (no folder, no read-only target) and an exclusive temporary file.
        mFile = QelFileUtils::CreateTemporaryBeside(path, "wb", mTemporaryPath);
        if (mFile) mTargetPath = path;
    } else {
        if (!mReadBuffer) mReadBuffer = static_cast<char*>(QelMalloc(kReadPieceSize));
        mFile = mReadBuffer ? QelFileUtils::OpenFile(path, "rb") : nullptr;
        // The pieces are read straight into the buffer; the stream's own would only be copied.
        if (mFile) std::setvbuf(mFile, nullptr, _IONBF, 0);
    }
    DropReadBuffer();
    if (!mFile) {
        mEndOfFile = true;
        return false;
    }
    mEndOfFile = false;
    if (std::fseek(mFile, 0, SEEK_SET) == 0) {
        if (writing) {
            mEndOfFile = true;
            EmptyLine();
        } else {
            NextLine();
        }
    }
    return true;
}

bool QelMotionTextFile::Close()
{
    bool ok = false;
    if (mFile) {
        const bool writeError = std::ferror(mFile) != 0;
        ok = std::fclose(mFile) == 0 && !writeError;
        if (mTemporaryPath.Buffer()[0]) {
            // The finished file takes the target's permissions (or a new file's), not mkstemp's 0600.
            if (ok && !mAbandoned) {
                ok = QelFileUtils::CommitTemporary(mTemporaryPath.Buffer(), mTargetPath.Buffer());
            } else {
                ok = false;
                QelFileUtils::Delete(mTemporaryPath.Buffer());
            }
        }
    }
    mTemporaryPath = "";
    mTargetPath = "";
    mFile = nullptr;
    DropReadBuffer();
    mEndOfFile = true;
    mLineNumber = 0;
    EmptyLine();
    return ok;
}

bool QelMotionTextFile::Rewind()
{
    if (!mFile || std::fseek(mFile, 0, SEEK_SET) != 0) return false;
    DropReadBuffer();
    mLineNumber = 0;
    mEndOfFile = false;
    return NextLine();
}

int64_t QelMotionTextFile::GetRemainingBytes() const
{
    if (!mFile) return 0;
    const long filePosition = std::ftell(mFile);
    if (filePosition < 0) return 0;
    // The buffered bytes not yet taken are still ahead of the reader.
    const long position = filePosition - long(mReadEnd - mReadStart);
    if (std::fseek(mFile, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(mFile);
    std::fseek(mFile, filePosition, SEEK_SET);
    return end > position ? int64_t(end - position) : 0;
}

bool QelMotionTextFile::FillReadBuffer()
{
    mReadStart = 0;
    mReadEnd = mFile && mReadBuffer ? std::fread(mReadBuffer, 1, kReadPieceSize, mFile) : 0;
    return mReadEnd > 0;
}

// One line with its end: a LF, a CR, or a CR and LF. A line longer than the limit ends the read.
bool QelMotionTextFile::ReadRawLine()
{
    if (!mFile || !mLine) return false;
    int64_t length = 0;
    bool found = false;
    for (;;) {
        if (mReadStart == mReadEnd && !FillReadBuffer()) break;
        found = true;
        const char* begin = mReadBuffer + mReadStart;
        const char* end = mReadBuffer + mReadEnd;
        // The first LF, then a CR before it: two vector scans of the line, not a test per byte.
        const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size_t(end - begin)));
        const char* limit = lf ? lf : end;
        const char* cr = static_cast<const char*>(std::memchr(begin, '\r', size_t(limit - begin)));
        const char* p = cr ? cr : limit;
        const bool ended = p < end;
        const int64_t take = int64_t(p - begin) + (ended ? 1 : 0);
        // Room for this piece, a LF after a CR and the NUL.
        if (length + take + 2 > mCapacity) {
            const int64_t needed = length + take + 2;
            if (needed > kMaxLineLength) return false;
            int64_t capacity = mCapacity;
            while (capacity < needed) capacity *= 2;
            if (capacity > kMaxLineLength) capacity = kMaxLineLength;
            char* grown = static_cast<char*>(QelRealloc(mLine, size_t(capacity + kLinePadding)));
            if (!grown) return false;
            std::memset(grown + mCapacity + kLinePadding, 0, size_t(capacity - mCapacity));
            mLine = grown;
            mCapacity = capacity;
        }
        std::memcpy(mLine + length, begin, size_t(take));
        length += take;
        mReadStart += size_t(take);
        if (!ended) continue;
        if (*p == '\r' && (mReadStart < mReadEnd || FillReadBuffer()) && mReadBuffer[mReadStart] == '\n') {
            mLine[length++] = '\n';
            ++mReadStart;
        }
        break;
    }
    if (!found) return false;
    // Editors on Windows start a UTF-8 file with a byte-order mark: no text of the first line.
    if (mLineNumber == 0 && length >= 3 && std::memcmp(mLine, "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(mLine, mLine + 3, size_t(length - 3));
        length -= 3;
    }
    mLine[length] = '\0';
    return true;
}

bool QelMotionTextFile::NextLine()
{
    for (;;) {
        if (!ReadRawLine()) {
            mEndOfFile = true;
            EmptyLine();
            return false;
        }
        ++mLineNumber;
        mCursor = mLine;
        for (;;) {
            const char c = *mCursor;
            if (c == '\0' || IsComment(c)) break;
            if (!IsSkip(c)) {
                // The line end goes; a CR before it stays where the set makes it a separator.
                size_t length = std::strlen(mCursor);
                if (length > 0 && mCursor[length - 1] == '\n') mCursor[--length] = '\0';
                return true;
            }
            ++mCursor;
        }
    }
}

const char* QelMotionTextFile::SkipSeparators(const char* position) const
{
    if (!position) return nullptr;
    while (IsSkip(*position)) ++position;
    return position;
}

bool QelMotionTextFile::PeekChar(char& c) const
{
    if (!mCursor || !*mCursor) return false;
    c = *mCursor;
    return true;
}

bool QelMotionTextFile::GetChar(char& c)
{
    if (!PeekChar(c)) return false;
    ++mCursor;
    return true;
}

bool QelMotionTextFile::ReadToken(char* buffer, int limit)
{
    if (!mCursor || !*mCursor || !buffer || limit < 0) return false;
    int n = 0;
    while (n < limit && mCursor[n] && !IsDelimiter(mCursor[n])) {
        buffer[n] = mCursor[n];
        ++n;
    }
    buffer[n] = '\0';
    mCursor = const_cast<char*>(SkipSeparators(mCursor + n));
    return true;
}

bool QelMotionTextFile::ReadToken(QelString& token)
{
    char buffer[kMaxToken + 1];
    if (!ReadToken(buffer, kMaxToken)) return false;
    token = buffer;
    return true;
}

bool QelMotionTextFile::ReadInt(int& value)
{
    if (!mCursor || !*mCursor) return false;
    int number = 0;
    const char* end = ParseMotionInt(mCursor, number);
    if (!end) return false;
    value = number;
    mCursor = const_cast<char*>(SkipSeparators(end));
    return true;
}

// One number at p and the separators after it; null when there is none. Inlined in both readers:
// a frame line is hundreds of numbers, and the cursor stays in a register between them.
[[gnu::always_inline]] inline const char* QelMotionTextFile::ReadDoubleAt(const char* p, double& value,
                                                                         double factor) const
{
    if (!p || !*p) return nullptr;
    // The cursor is within the line, at or before its NUL: the short form's load stays in the
    // padding. Its value has a variable of its own, kept in a register; the full conversion's
    // is in memory.
    double quick;
    if (const char* end = ParseMotionShortDecimal(p, quick)) {
        value = quick * factor;
        while (IsSkip(*end)) ++end;
        return end;
    }
    double number = 0.0;
    const char* end = ParseMotionDouble(p, number);
    if (!end) {
        // Only a rest of the line that is exactly the word counts as an infinity; the word is no
        // number, so the number is tried first.
        const bool negative = p[0] == '-';
        if (std::strcmp(negative ? p + 1 : p, "inf") != 0) return nullptr;
        number = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        end = p + (negative ? 4 : 3);
        factor = 1.0;
    }
    value = number * factor;
    while (IsSkip(*end)) ++end;
    return end;
}

bool QelMotionTextFile::ReadDouble(double& value, double factor)
{
    const char* end = ReadDoubleAt(mCursor, value, factor);
    if (!end) return false;
    mCursor = const_cast<char*>(end);
    return true;
}

bool QelMotionTextFile::ReadDoubles(double* values, int count, double factor)
{
    const char* p = mCursor;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const char* end = ReadDoubleAt(p, values[i], factor);
        if (!end) {
            ok = false;
            break;
        }
        p = end;
    }
    mCursor = const_cast<char*>(p);
    return ok;
}

bool QelMotionTextFile::ReadLimitPair(double& minimum, double& maximum, double factor)
{
    if (!mCursor || !*mCursor) return false;
    const char* p = ParseMotionLimit(mCursor, minimum, factor);
    if (!p) return false;
    p = ParseMotionLimit(SkipSeparators(p), maximum, factor);
    if (!p) return false;
    mCursor = const_cast<char*>(SkipSeparators(p));
    return true;
}

bool QelMotionTextFile::ReadDouble3(double values[3], double factor)
{
    if (!mCursor || !*mCursor) return false;
    const char* p = mCursor;
    for (int i = 0; i < 3; ++i) {
        // Only white space parts the numbers, as for the "%lf %lf %lf" conversion.
        if (i > 0 && !IsMotionBlank(*p)) return false;
        double number = 0.0;
        p = ParseMotionLineDouble(p, number);
        if (!p) return false;
        values[i] = number * factor;
    }
    while (IsSkip(*p)) ++p;
    mCursor = const_cast<char*>(p);
    return true;
}

const char* QelMotionTextFile::MatchPrefix(const char* text, const char* keyword)
{
    if (!text || !keyword) return nullptr;
    for (; *keyword; ++text, ++keyword) {
        const unsigned char a = static_cast<unsigned char>(*text);
        const unsigned char b = static_cast<unsigned char>(*keyword);
        const unsigned char la = a >= 'A' && a <= 'Z' ? a + 32 : a;
        const unsigned char lb = b >= 'A' && b <= 'Z' ? b + 32 : b;
        if (a == 0 || la != lb) return nullptr;
    }
    return text;
}

int QelMotionTextFile::PeekKeyword(const QelMotionKeyword* table) const
{
    if (!mCursor || !table) return -1;
    for (int i = 0; table[i].text && table[i].text[0]; ++i)
        if (MatchPrefix(mCursor, table[i].text)) return i;
    return -1;
}

int QelMotionTextFile::MatchKeyword(QelMotionKeyword* table)
{
    const int index = PeekKeyword(table);
    if (index < 0) return -1;
    ++table[index].count;
    mCursor = const_cast<char*>(SkipSeparators(MatchPrefix(mCursor, table[index].text)));
    return index;
}

bool QelMotionTextFile::StartsWithNumber(const char* text)
{
    double value = 0.0;
    return text && ParseMotionDouble(text, value) != nullptr;
}

void QelMotionTextFile::ResetKeywordCounts(QelMotionKeyword* table)
{
    for (; table && table->text && table->text[0]; ++table) table->count = 0;
}

bool QelMotionTextFile::IsInSet(char c, const char* set)
{
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

bool QelMotionTextFile::Message(QelMotionMessageSink sink, const char* prefix, const char* format, va_list args)
{
    if (!mMessages || !sink) return false;
    char message[1024];
    int used = std::snprintf(message, sizeof message, prefix, mFormatName, mLineNumber);
    if (used < 0) used = 0;
    if (used < int(sizeof message)) std::vsnprintf(message + used, sizeof message - size_t(used), format, args);
    sink(message);
    return true;
}

bool QelMotionTextFile::Debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mDebugSink, "%s read debug (line %d): ", format, args);
    va_end(args);
    return false;
}

bool QelMotionTextFile::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mWarningSink, "%s read warning (line %d): ", format, args);
    va_end(args);
    return false;
}

bool QelMotionTextFile::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Message(mErrorSink, "%s read error (line %d): ", format, args);
    va_end(args);
    return true;
}

int QelMotionTextFile::Print(int indent, const char* format, ...)
{
    if (!mFile) return -1;
    for (int i = 0; i < indent; ++i) std::fputs("  ", mFile);
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(mFile, format, args);
    va_end(args);
    return written;
}

QelMotionTextFile::Number QelMotionTextFile::FormatNumber(double value, int precision)
{
    Number number{};
    const std::to_chars_result result =
        std::to_chars(number.text, number.text + sizeof number.text - 1, value, std::chars_format::general, precision);
    *result.ptr = '\0';
    return number;
}

QelMotionTextFile::Number QelMotionTextFile::FormatFixed(double value, int decimals)
{
    Number number{};
    const std::to_chars_result result = std::to_chars(number.text, number.text + sizeof number.text - 1, value,
                                                      std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        *result.ptr = '\0';
    } else {
        std::snprintf(number.text, sizeof number.text, "%s", value < 0.0 ? "-inf" : "inf");
    }
    return number;
}

const char* QelMotionTextFile::SetSkipSet(const char* set)
{
    const char* previous = mSkipSet;
    mSkipSet = set;
    MarkCharClass(previous, set, kSkipClass);
    return previous;
}

const char* QelMotionTextFile::SetDelimiterSet(const char* set)
{
    const char* previous = mDelimiterSet;
    mDelimiterSet = set;
    MarkCharClass(previous, set, kDelimiterClass);
    return previous;
}

// Readers swap sets per line: only the characters of the two sets are visited.
void QelMotionTextFile::MarkCharClass(const char* previous, const char* set, uint8_t kind)
{
    for (const char* p = previous; p && *p; ++p) mCharClasses[uint8_t(*p)] &= uint8_t(~kind);
    for (const char* p = set; p && *p; ++p) mCharClasses[uint8_t(*p)] |= kind;
}

void QelMotionTextFile::BuildCharClasses()
{
    // NUL is in no set: it ends every scan.
    MarkCharClass(nullptr, mSkipSet, kSkipClass);
    MarkCharClass(nullptr, mDelimiterSet, kDelimiterClass);
    MarkCharClass(nullptr, mComments, kCommentClass);
}

int QelMotionImportFrameCount(QelIOSettings* settings, int fileFrames)
{
    int count = settings ? settings->GetIntProp(QelMotionOptions::kImportFrameCount, 0) : 0;
    if (fileFrames < count) {
        count = fileFrames;
        if (settings) settings->SetIntProp(QelMotionOptions::kImportFrameCount, count);
    }
    return count > 0 ? count : fileFrames;
}
