// QelNativeBlockReader: reading one block of an ASCII native file. Lines are read whole; only the
// text at the block's own brace depth is tokenised, and each nested block leaves a marker (its
// file offset and "@") in its place. Text that is not well formed is read as far as the rules
// take it, except a string that its line never closes and a block that the file ends inside:
// writers close every string and block they open, so the block is taken as corrupt rather than
// read with the rest of its line swallowed or its end cut off.
#include "sdk/formats/native/QelNativeBlockReader.h"

#include "sdk/formats/native/QelNativeFormat.h"
#include "sdk/formats/native/QelNativeStream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Lines are cut from chunks of the file: the first of kFirstChunk bytes, each later one twice the
// last up to kChunk (a longer line grows the chunk). Most nested blocks are short, and each has a
// reader of its own: a large first chunk would cost every one of them that much.
constexpr int kFirstChunk = 4096;
constexpr int kChunk = 65536;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The size a buffer of the given size grows to for needed chars, doubling so that appending stays
// linear; -1 past the 32-bit range.
int64_t GrownSize(int64_t size, int64_t needed)
{
    if (needed > INT32_MAX) return -1;
    int64_t grown = size * 2;
    if (grown < needed) grown = needed;
    if (grown < 256) grown = 256;
    return grown > INT32_MAX ? INT32_MAX : grown;
}

} // namespace

bool QelNativeBlockReader::GrowText(QelArray<char>& buffer, int64_t needed)
{
    if (needed <= buffer.GetCount()) return true;
    const int64_t grown = GrownSize(buffer.GetCount(), needed);
    return grown >= 0 && buffer.Resize(int(grown));
}

bool QelNativeBlockReader::AppendLine(const char* text, size_t length)
{
    // Pieces of one logical line are kept apart by a blank; every piece ends the line.
    const int at = mLineEnd;
    if (!GrowText(mLine, int64_t(at) + int64_t(length) + 3)) return false;
    char* line = mLine.GetArray();
    int end = at;
    if (end > 0 && line[end - 1] == '\n') line[end - 1] = ' ';
    std::memcpy(line + end, text, length);
    end += int(length);
    line[end++] = '\n';
    line[end] = 0;
    mLineEnd = end;
    return true;
}

bool QelNativeBlockReader::FindExtent(int64_t start, int64_t& close) const
{
    const QelNativeBlockReader* top = this;
    while (top->mParent) top = top->mParent;
    const Extent* begin = top->mExtents.GetArray();
    const Extent* end = begin + top->mExtents.GetCount();
    const Extent* at = std::lower_bound(begin, end, start, [](const Extent& e, int64_t s) { return e.start < s; });
    if (at == end || at->start != start) return false;
    close = at->close;
    return true;
}

void QelNativeBlockReader::OpenBrace(int64_t start)
{
    if (mBraceDepth < kTrackedDepth) mOpenStarts.Add(start);
    ++mBraceDepth;
}

void QelNativeBlockReader::CloseBrace(int64_t close)
{
    if (mBraceDepth <= kTrackedDepth && mOpenStarts.GetCount() > 0) {
        const int last = mOpenStarts.GetCount() - 1;
        const int64_t start = mOpenStarts[last];
        mOpenStarts.RemoveAt(last);
        int64_t known = 0;
        if (close - start >= kMinExtent && mFound.GetCount() < kMaxExtents && !FindExtent(start, known))
            mFound.Add(Extent{start, close});
    }
    --mBraceDepth;
}

void QelNativeBlockReader::KeepExtents()
{
    QelNativeBlockReader* top = this;
    while (top->mParent) top = top->mParent;
    bool added = false;
    for (int i = 0; i < mFound.GetCount() && top->mExtents.GetCount() < kMaxExtents; ++i)
        added = top->mExtents.Add(mFound[i]) >= 0 || added;
    mFound.RemoveAll();
    if (added) {
        Extent* begin = top->mExtents.GetArray();
        std::sort(begin, begin + top->mExtents.GetCount(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
    }
}

bool QelNativeBlockReader::ReadMoreText()
{
    if (mChunkEnded) return false;
    // Keep the unfinished line, then read more after it.
    const int rest = mChunkFill - mChunkPosition;
    if (rest > 0 && mChunkPosition > 0) std::memmove(mPhysical.GetArray(), mPhysical.GetArray() + mChunkPosition, size_t(rest));
    mChunkOffset += mChunkPosition;
    mChunkPosition = 0;
    mChunkFill = rest;
    ForgetSpecials();
    // The chunk grows for this block as it would from nothing, whatever storage an earlier block
    // left; only the bytes read into it are ever looked at, so it grows without being cleared.
    const int64_t step = std::clamp<int64_t>(mChunkCapacity, kFirstChunk, kChunk);
    if (int64_t(rest) + step > mChunkCapacity) {
        const int64_t grown = GrownSize(mChunkCapacity, int64_t(rest) + step);
        if (grown < 0 || !mPhysical.Reserve(int(grown))) return false;
        mChunkCapacity = int(grown);
    }
    const size_t want = size_t(mChunkCapacity - rest);
    const size_t got = ReadAt(mChunkOffset + rest, mPhysical.GetArray() + rest, want);
    mChunkFill += int(got);
    if (got < want) mChunkEnded = true;
    return true;
}

void QelNativeBlockReader::ForgetSpecials()
{
    for (int& next : mNextSpecial) next = -1;
}

bool QelNativeBlockReader::ResumeAfterSkip()
{
    if (mSkipTo < 0) return true;
    // The closing brace of the block stepped over; it may lie on the line just read.
    const int64_t to = mSkipTo;
    mSkipTo = -1;
    ForgetSpecials();
    if (to >= mChunkOffset && to <= mChunkOffset + mChunkFill) {
        mChunkPosition = int(to - mChunkOffset);
        return true;
    }
    mChunkOffset = to;
    mChunkPosition = mChunkFill = 0;
    mChunkEnded = false;
    return true;
}

int QelNativeBlockReader::NextBrace(int from)
{
    static constexpr char kSpecials[] = {'{', '}'};
    const char* chunk = mPhysical.GetArray();
    // The next of each character from here on, found once per chunk and character: positions
    // asked for only rise until the chunk changes.
    int next = mChunkFill;
    for (int k = 0; k < 2; ++k) {
        if (mNextSpecial[k] < from) {
            const void* at = from < mChunkFill ? std::memchr(chunk + from, kSpecials[k], size_t(mChunkFill - from)) : nullptr;
            mNextSpecial[k] = at ? int(static_cast<const char*>(at) - chunk) : mChunkFill;
        }
        if (mNextSpecial[k] < next) next = mNextSpecial[k];
    }
    return next;
}

bool QelNativeBlockReader::PassNestedLines()
{
    // Only braces change the depth: a quote pair never spans a line, so a line without braces
    // is passed whole whatever quotes it holds.
    for (;;) {
        const char* chunk = mPhysical.GetArray();
        const int next = NextBrace(mChunkPosition);
        // Up to the start of the line that holds it, or of the chunk's unfinished last line.
        int lineStart = next;
        while (lineStart > mChunkPosition && chunk[lineStart - 1] != '\n') --lineStart;
        mChunkPosition = lineStart;
        if (next < mChunkFill || mChunkEnded) return true;
        if (!ReadMoreText()) return false;
    }
}

bool QelNativeBlockReader::NextPhysicalLine(const char*& text, int& length, int64_t& offset)
{
    for (;;) {
        const char* begin = mPhysical.GetArray() + mChunkPosition;
        const void* feed = mChunkPosition < mChunkFill ? std::memchr(begin, '\n', size_t(mChunkFill - mChunkPosition)) : nullptr;
        if (feed || (mChunkEnded && mChunkPosition < mChunkFill)) {
            const int end = feed ? int(static_cast<const char*>(feed) - mPhysical.GetArray()) : mChunkFill;
            text = begin;
            length = end - mChunkPosition;
            if (length > 0 && text[length - 1] == '\r') --length;
            offset = mChunkOffset + mChunkPosition;
            mChunkPosition = feed ? end + 1 : end;
            return true;
        }
        if (!ReadMoreText()) return false;
    }
}

bool QelNativeBlockReader::FillLine()
{
    mLinePosition = mLineEnd = 0;
    mMarkers.RemoveAll();
    mNextMarker = 0;
    while (!mEndOfBlock) {
        const char* text = nullptr;
        int length = 0;
        int64_t offset = 0;
        if (!ResumeAfterSkip()) return mLineEnd > 0;
        // Inside nested blocks only braces and quotes count: lines without any are passed whole.
        if (mBraceDepth > 0 && !PassNestedLines()) return mLineEnd > 0;
        if (!NextPhysicalLine(text, length, offset)) return mLineEnd > 0;
        int start = 0;
        while (start < length && IsBlank(text[start])) ++start;
        if (mFirstLine) {
            mFirstLine = false;
            mSharesExtents = mParent && !(start < length && text[start] == ';');
        }
        if (start == length || text[start] == ';') continue;

        // Most lines (values, array elements, property records) hold no braces: quotes on them
        // only keep braces from counting, so such a line is taken (or passed) whole. The chunk's
        // next brace tells, without a search of each line for each brace.
        const int lineAt = int(text - mPhysical.GetArray());
        if (NextBrace(lineAt + start) >= lineAt + length) {
            if (mBraceDepth > 0) continue;
            if (!AppendLine(text + start, size_t(length - start))) return false;
            return true;
        }

        // Quoted stretches are pairs of quotes on this line: a brace inside one opens nothing.
        int quotes = 0;
        for (int i = start; i < length; ++i) quotes += text[i] == '"';
        bool inQuote = false;
        int quotesSeen = 0;
        int segment = start; // start of the text at this block's depth not yet taken
        bool taken = false;
        for (int i = start; i < length && !mEndOfBlock; ++i) {
            const char c = text[i];
            if (c == '"') {
                ++quotesSeen;
                // An unpaired last quote opens no stretch.
                if (inQuote || quotesSeen < quotes || quotes % 2 == 0) inQuote = !inQuote;
                continue;
            }
            if (inQuote) continue;
            if (c == '{') {
                if (mBraceDepth == 0) {
                    char marker[32];
                    marker[0] = ' ';
                    const std::to_chars_result r = std::to_chars(marker + 1, marker + sizeof marker - 1, offset + i + 1);
                    *r.ptr = '@';
                    // The text before the brace, then the marker; only an "@" put here names a
                    // block, so offsets written in the text itself cannot point anywhere.
                    if (!AppendLine(text + segment, size_t(i - segment)) ||
                        !AppendLine(marker, size_t(r.ptr + 1 - marker)) || mMarkers.Add(mLineEnd - 2) < 0)
                        return false;
                    taken = true;
                    OpenBrace(offset + i + 1);
                    // A block met before: on at its closing brace, its text unread.
                    int64_t close = 0;
                    if (mSharesExtents && FindExtent(offset + i + 1, close)) {
                        mSkipTo = close;
                        break;
                    }
                    continue;
                }
                OpenBrace(offset + i + 1);
            } else if (c == '}') {
                if (mBraceDepth == 0) {
                    // This block's closing brace: what stands before it still belongs to the block.
                    if (i > segment && !AppendLine(text + segment, size_t(i - segment))) return false;
                    taken = taken || i > segment;
                    mEndOfBlock = true;
                    break;
                }
                CloseBrace(offset + i);
                if (mBraceDepth == 0) segment = i + 1;
            }
        }
        if (!mEndOfBlock && mBraceDepth == 0 && segment < length) {
            if (!AppendLine(text + segment, size_t(length - segment))) return false;
            taken = true;
        }
        if (taken) {
            // Only blanks taken is no content yet.
            for (int i = 0; i < mLineEnd; ++i)
                if (!IsBlank(mLine[i]) && mLine[i] != '\n') return true;
            mLineEnd = 0;
        }
    }
    return mLineEnd > 0;
}

bool QelNativeBlockReader::AddText(int instance, const char* text, size_t length, bool unescape)
{
    const int64_t at = mTextUsed;
    if (!GrowText(mText, at + int64_t(length) + 1)) return false;
    char* out = mText.GetArray() + at;
    // Nearly every value holds no entity: the text up to the first "&" is copied whole.
    const void* amp = unescape && length > 0 ? std::memchr(text, '&', length) : nullptr;
    const size_t plain = amp ? size_t(static_cast<const char*>(amp) - text) : length;
    if (plain > 0) std::memcpy(out, text, plain);
    size_t n = plain;
    for (size_t i = plain; i < length;) {
        bool replaced = false;
        if (unescape && text[i] == '&') {
            for (const QelNativeFormat::Escape& e : QelNativeFormat::kEscapes) {
                if (length - i >= e.length && std::memcmp(text + i, e.entity, e.length) == 0) {
                    out[n++] = e.character;
                    i += e.length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out[n++] = text[i++];
    }
    out[n] = 0;
    mTextUsed = int(at + int64_t(n) + 1);
    if (mValues.Add(uint32_t(at)) < 0) return false;
    ++mInstances[instance].valueCount;
    return true;
}

bool QelNativeBlockReader::ReadAscii()
{
    // A nested block starts inside text its parent read; a top block's start is checked here.
    if (!mParent && !mStream->Seek(mStart, 0)) return false;
    mChunkOffset = mStart;
    mChunkPosition = mChunkFill = 0;
    mChunkEnded = false;
    mBraceDepth = 0;
    mEndOfBlock = false;
    mLinePosition = mLineEnd = 0;
    mFirstLine = true;
    mSharesExtents = false;
    mSkipTo = -1;
    ForgetSpecials();
    mOpenStarts.RemoveAll();
    int last = -1;
    for (;;) {
        // A NUL comes from no writer: it is passed over like a blank.
        while (mLinePosition < mLineEnd &&
               (IsBlank(mLine[mLinePosition]) || mLine[mLinePosition] == '\n' || mLine[mLinePosition] == 0))
            ++mLinePosition;
        if (mLinePosition >= mLineEnd) {
            if (!FillLine()) break;
            continue;
        }
        const char* line = mLine.GetArray();
        int p = mLinePosition;
        const char* token = line + p;
        int tokenLength = 0;
        bool quoted = false;
        char kind = 'v'; // v value, n name, o nested-block offset
        if (line[p] == '"') {
            quoted = true;
            // The closing quote, which must come before the line's next piece.
            const char* from = line + p + 1;
            const void* close = std::memchr(from, '"', size_t(mLineEnd - p - 1));
            if (!close || std::memchr(from, '\n', size_t(static_cast<const char*>(close) - from))) return false;
            const int q = int(static_cast<const char*>(close) - line);
            token = line + p + 1;
            tokenLength = q - p - 1;
            p = q + 1;
            while (p < mLineEnd && IsBlank(line[p])) ++p;
            if (p < mLineEnd && line[p] == ':') {
                kind = 'n';
                ++p;
            } else if (p < mLineEnd && line[p] == ',') {
                ++p;
            }
        } else {
            int q = p;
            while (q < mLineEnd) {
                const char c = line[q];
                if (c == ',' || c == ':' || c == '@' || c == '\n' || c == 0) break;
                if (IsBlank(c)) {
                    // A blank ends a value, unless a colon follows before anything else that ends
                    // tokens: then the blanks belong to a field name.
                    int r = q;
                    while (r < mLineEnd && line[r] != ':' && line[r] != '"' && line[r] != ',' && line[r] != '@' &&
                           line[r] != '\n')
                        ++r;
                    if (r < mLineEnd && line[r] == ':') q = r;
                    break;
                }
                ++q;
            }
            tokenLength = q - p;
            if (q < mLineEnd && line[q] == ':') {
                kind = 'n';
            } else if (q < mLineEnd && line[q] == '@') {
                // Markers come in line order; any other "@" only ends a value.
                while (mNextMarker < mMarkers.GetCount() && mMarkers[mNextMarker] < q) ++mNextMarker;
                if (mNextMarker < mMarkers.GetCount() && mMarkers[mNextMarker] == q) kind = 'o';
            }
            p = q < mLineEnd && (line[q] == ',' || line[q] == ':' || line[q] == '@') ? q + 1 : q;
        }
        mLinePosition = p;

        if (kind == 'n') {
            if (mFirstRecordOnly && mInstances.GetCount() > 0) break;
            char name[256];
            const int n = tokenLength < 255 ? tokenLength : 255;
            std::memcpy(name, token, size_t(n));
            name[n] = 0;
            last = AddInstance(name);
            if (last < 0) return false;
            mInstances[last].firstValue = mValues.GetCount();
        } else if (kind == 'o') {
            int64_t offset = 0;
            const std::from_chars_result r = std::from_chars(token, token + tokenLength, offset);
            if (last >= 0 && r.ec == std::errc() && r.ptr == token + tokenLength && offset > 0)
                mInstances[last].subBlock = offset;
        } else if (tokenLength > 0 || quoted) {
            if (last < 0) {
                last = AddInstance("");
                if (last < 0) return false;
                mInstances[last].firstValue = mValues.GetCount();
            }
            if (!AddText(last, token, size_t(tokenLength), true)) return false;
        }
    }
    // Writers close every block they open: a block whose closing brace never comes, or a section
    // that ends inside a nested block, was cut short, and reading what is left would pass a part
    // of the file for the whole.
    if (!mFirstRecordOnly && (mParent ? !mEndOfBlock : mBraceDepth > 0)) return false;
    KeepExtents();
    return true;
}
