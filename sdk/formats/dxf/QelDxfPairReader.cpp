#include "sdk/formats/dxf/QelDxfPairReader.h"

#include "sdk/core/QelFile.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace QelDxfPairText {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes no plus sign; the drawings sometimes write one.
std::string_view WithoutPlus(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

} // namespace QelDxfPairText

QelDxfPairReader::QelDxfPairReader(QelFile& file) : mFile(file)
{
    mLine[0] = '\0';
    Rewind();
}

bool QelDxfPairReader::Fill()
{
    if (mEndOfFile) return false;
    mBufferStart += mEnd;
    mPosition = 0;
    mEnd = int(mFile.Read(mBuffer, kBlock));
    if (mEnd <= 0) {
        mEnd = 0;
        mEndOfFile = true;
        return false;
    }
    return true;
}

int QelDxfPairReader::Peek()
{
    if (mPosition >= mEnd && !Fill()) return -1;
    return static_cast<unsigned char>(mBuffer[mPosition]);
}

bool QelDxfPairReader::ReadLine()
{
    mLineLength = 0;
    bool any = false;
    bool cut = false;
    for (;;) {
        if (mPosition >= mEnd && !Fill()) break;
        any = true;
        const char* start = mBuffer + mPosition;
        const char* stop = mBuffer + mEnd;
        const char* end = start;
        while (end < stop && *end != '\n' && *end != '\r') ++end;
        const int length = int(end - start);
        const int room = kMaxLine - mLineLength;
        const int taken = length < room ? length : room;
        std::memcpy(mLine + mLineLength, start, size_t(taken));
        mLineLength += taken;
        cut = cut || length > room;
        mPosition += length;
        if (end == stop) continue;
        // The line end: LF, CR or CR LF.
        const char first = *end;
        ++mPosition;
        if (first == '\r' && Peek() == '\n') ++mPosition;
        break;
    }
    mLine[mLineLength] = '\0';
    if (cut) ++mCutLines;
    return any;
}

bool QelDxfPairReader::Next()
{
    if (mPutBack) {
        mPutBack = false;
        return true;
    }
    if (mState != State::Ok) return false;
    const int64_t start = mBufferStart + mPosition;
    if (!ReadLine()) {
        mState = State::End;
        return false;
    }
    int code = 0;
    if (!ParseCode(std::string_view(mLine, size_t(mLineLength)), code)) {
        mState = State::BadCode;
        return false;
    }
    if (!ReadLine()) {
        mState = State::End;
        return false;
    }
    int first = 0;
    while (first < mLineLength && QelDxfPairText::IsBlank(mLine[first])) ++first;
    int end = first;
    while (end < mLineLength && !QelDxfPairText::IsBlank(mLine[end])) ++end;
    mValueStart = first;
    mValueLength = end - first;
    mCode = code;
    mPairStart = start;
    return true;
}

void QelDxfPairReader::Unread()
{
    if (mState == State::Ok) mPutBack = true;
}

int64_t QelDxfPairReader::Tell() const { return mPutBack ? mPairStart : mBufferStart + mPosition; }

void QelDxfPairReader::Seek(int64_t offset)
{
    mPutBack = false;
    mState = State::Ok;
    if (offset < 0) offset = 0;
    if (offset >= mBufferStart && offset <= mBufferStart + mEnd) {
        mPosition = int(offset - mBufferStart);
        return;
    }
    mFile.Seek(offset, 0);
    mBufferStart = offset;
    mPosition = 0;
    mEnd = 0;
    mEndOfFile = false;
}

void QelDxfPairReader::Rewind()
{
    mPutBack = false;
    mState = State::Ok;
    mFile.Seek(0, 0);
    mBufferStart = 0;
    mPosition = 0;
    mEnd = 0;
    mEndOfFile = false;
    // A UTF-8 byte-order mark some programs put first.
    if (Peek() == 0xEF && mEnd >= 3 && std::memcmp(mBuffer, "\xEF\xBB\xBF", 3) == 0) mPosition = 3;
}

bool QelDxfPairReader::ParseCode(std::string_view text, int& code)
{
    text = QelDxfPairText::WithoutPlus(QelDxfPairText::Trim(text));
    if (text.empty()) return false;
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), code);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool QelDxfPairReader::ParseDouble(std::string_view word, double& value)
{
    word = QelDxfPairText::WithoutPlus(QelDxfPairText::Trim(word));
    double parsed = 0.0;
    const std::from_chars_result result =
        std::from_chars(word.data(), word.data() + word.size(), parsed, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool QelDxfPairReader::ParseInt(std::string_view word, int& value)
{
    word = QelDxfPairText::WithoutPlus(QelDxfPairText::Trim(word));
    long long parsed = 0;
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        value = !word.empty() && word[0] == '-' ? INT_MIN : INT_MAX;
        return true;
    }
    if (result.ec != std::errc()) return false;
    value = parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : int(parsed);
    return true;
}

double QelDxfPairReader::Double() const
{
    double value = 0.0;
    return ParseDouble(Value(), value) ? value : 0.0;
}

int QelDxfPairReader::Int() const
{
    int value = 0;
    return ParseInt(Value(), value) ? value : 0;
}
