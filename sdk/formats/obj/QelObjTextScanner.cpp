#include "sdk/formats/obj/QelObjTextScanner.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/obj/QelObjText.h"

#include <cstring>

namespace {

constexpr int64_t kBlockSize = int64_t(1) << 20;
constexpr int64_t kSmallBlock = 4096;
constexpr int64_t kJoinedSize = 256;

// Doubles the block (from first) until it holds need bytes; false, block kept, without memory.
bool GrowBlock(char*& block, int64_t& capacity, int64_t need, int64_t first)
{
    if (need <= capacity) return true;
    int64_t grown = capacity ? capacity : first;
    while (grown < need) grown *= 2;
    char* moved = static_cast<char*>(QelRealloc(block, size_t(grown)));
    if (!moved) return false;
    block = moved;
    capacity = grown;
    return true;
}

} // namespace

QelObjTextScanner::QelObjTextScanner(QelFile& file, bool joinContinuedLines, int64_t maxLineLength)
    : mFile(file), mJoin(joinContinuedLines), mMaxLineLength(maxLineLength)
{
}

QelObjTextScanner::~QelObjTextScanner()
{
    QelFree(mBuffer);
    QelFree(mJoined);
}

void QelObjTextScanner::Rewind()
{
    mFile.Seek(0, 0);
    mPos = mEnd = 0;
    mEof = false;
    mFailed = false;
    mRest = {};
    mKeyword[0] = 0;
}

bool QelObjTextScanner::Fill()
{
    if (mEof || mFailed) return false;
    if (mPos > 0) {
        // Keep only what is unread at the front.
        std::memmove(mBuffer, mBuffer + mPos, size_t(mEnd - mPos));
        mEnd -= mPos;
        mPos = 0;
    }
    if (mEnd == mCapacity) {
        // The first block fits a small file (a library of a few lines need not take a megabyte);
        // after that the unread text fills the buffer: one line is that long.
        int64_t first = kBlockSize;
        if (!mBuffer) {
            const int64_t left = mFile.GetSize() - mFile.Tell();
            if (left >= 0 && left < kBlockSize) first = left < kSmallBlock ? kSmallBlock : left + 1;
        }
        if (mCapacity >= mMaxLineLength + 2 || !GrowBlock(mBuffer, mCapacity, mCapacity + 1, first)) {
            mFailed = true;
            return false;
        }
    }
    const size_t got = mFile.Read(mBuffer + mEnd, size_t(mCapacity - mEnd));
    mEnd += int64_t(got);
    if (got == 0) mEof = true;
    return got > 0;
}

bool QelObjTextScanner::TakeLine(int64_t lineEnd, int64_t next, int64_t& start, int64_t& end)
{
    if (lineEnd - mPos > mMaxLineLength) {
        mFailed = true;
        return false;
    }
    start = mPos;
    end = lineEnd;
    mPos = next;
    return true;
}

bool QelObjTextScanner::ReadPhysicalLine(int64_t& start, int64_t& end)
{
    if (mPos == mEnd && !Fill()) return false;
    // Offsets relative to mPos survive the buffer moves of Fill.
    int64_t scanned = 0;
    for (;;) {
        const char* from = mBuffer + mPos + scanned;
        const size_t length = size_t(mEnd - mPos - scanned);
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', length));
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', lf ? size_t(lf - from) : length));
        const char* stop = cr ? cr : lf;
        // A CR as the last buffered byte may be the first half of a CR LF pair.
        const bool pairOpen = stop == cr && cr && cr + 1 == mBuffer + mEnd && !mEof;
        if (stop && !pairOpen) {
            const int64_t lineEnd = stop - mBuffer;
            const bool pair = *stop == '\r' && lineEnd + 1 < mEnd && mBuffer[lineEnd + 1] == '\n';
            return TakeLine(lineEnd, lineEnd + (pair ? 2 : 1), start, end);
        }
        scanned = stop ? stop - (mBuffer + mPos) : mEnd - mPos;
        if (scanned > mMaxLineLength) {
            mFailed = true;
            return false;
        }
        if (!Fill()) {
            if (mFailed) return false;
            if (stop) continue; // the CR ends the file
            // The last line of the file has no line ending.
            return TakeLine(mEnd, mEnd, start, end);
        }
    }
}

bool QelObjTextScanner::Next()
{
    mKeyword[0] = 0;
    mRest = {};
    if (mFailed) return false;
    // The keyword: leading white space, line ends included, is skipped.
    // The loops work on local copies: a store into the keyword may alias the members.
    for (;;) {
        const char* buffer = mBuffer;
        int64_t pos = mPos;
        const int64_t end = mEnd;
        while (pos < end && QelObjText::IsSpace(buffer[pos])) ++pos;
        mPos = pos;
        if (pos < end) break;
        if (!Fill()) return false;
    }
    int length = 0;
    for (;;) {
        const char* buffer = mBuffer;
        int64_t pos = mPos;
        const int64_t end = mEnd;
        char* keyword = mKeyword;
        while (pos < end && length < kKeywordLength && !QelObjText::IsSpace(buffer[pos])) keyword[length++] = buffer[pos++];
        mPos = pos;
        if (length == kKeywordLength || pos < end || !Fill()) break;
    }
    mKeyword[length] = 0;
    if (mFailed) return false;

    int64_t start = 0;
    int64_t end = 0;
    if (!ReadPhysicalLine(start, end)) return false;
    std::string_view rest = QelObjText::Strip(std::string_view(mBuffer + start, size_t(end - start)));
    if (!mJoin || rest.empty() || rest.back() != '\\') {
        mRest = rest;
        return true;
    }

    // Continued lines are joined in a buffer of their own, so later block reads cannot move them.
    mJoinedLength = 0;
    if (!AppendJoined(rest)) return false;
    while (mJoinedLength > 0 && mJoined[mJoinedLength - 1] == '\\') {
        mJoined[mJoinedLength - 1] = ' ';
        if (!ReadPhysicalLine(start, end)) {
            if (mFailed) return false;
            break;
        }
        if (!AppendJoined(std::string_view(mBuffer + start, size_t(end - start)))) return false;
        while (mJoinedLength > 0 && QelObjText::IsSpace(mJoined[mJoinedLength - 1])) --mJoinedLength;
    }
    while (mJoinedLength > 0 && QelObjText::IsSpace(mJoined[mJoinedLength - 1])) --mJoinedLength;
    mRest = std::string_view(mJoined, size_t(mJoinedLength));
    return true;
}

bool QelObjTextScanner::AppendJoined(std::string_view text)
{
    const int64_t need = mJoinedLength + int64_t(text.size());
    if (need > mMaxLineLength || !GrowBlock(mJoined, mJoinedCapacity, need, kJoinedSize)) {
        mFailed = true;
        return false;
    }
    if (!text.empty()) std::memcpy(mJoined + mJoinedLength, text.data(), text.size());
    mJoinedLength = need;
    return true;
}
