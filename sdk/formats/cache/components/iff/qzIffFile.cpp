#include "sdk/formats/cache/components/iff/qzIffFile.h"

#include "sdk/formats/cache/components/iff/KVIB/qzIffVisitor.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

qzIffTag qzTagFromString(const char* text)
{
    char c[4] = {0, 0, 0, 0};
    for (int i = 0; text && i < 4 && text[i]; ++i) c[i] = text[i];
    return qzMakeTag(c[0], c[1], c[2], c[3]);
}

qzIffMemoryStream::qzIffMemoryStream(const void* bytes, size_t count)
    : mBytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count)
{
}

size_t qzIffMemoryStream::Read(void* buffer, size_t count)
{
    if (mPosition >= mBytes.size()) return 0;
    const size_t n = size_t(std::min<uint64_t>(count, mBytes.size() - mPosition));
    std::memcpy(buffer, mBytes.data() + mPosition, n);
    mPosition += n;
    return n;
}

size_t qzIffMemoryStream::Write(const void* buffer, size_t count)
{
    if (mPosition > mBytes.size()) mBytes.resize(size_t(mPosition), 0);
    const size_t end = size_t(mPosition) + count;
    if (end > mBytes.size()) mBytes.resize(end);
    std::memcpy(mBytes.data() + mPosition, buffer, count);
    mPosition = end;
    return count;
}

bool qzIffMemoryStream::Seek(uint64_t position)
{
    mPosition = position;
    return true;
}

namespace {

// A file on disk; its size is taken once when opened for reading, so a growing file cannot feed
// more than that.
class DiskStream : public qzIffStream {
public:
    size_t Read(void* buffer, size_t count) override
    {
        const size_t n = mFile.Read(buffer, count);
        mPosition += n;
        return n;
    }
    size_t Write(const void* buffer, size_t count) override
    {
        const size_t n = mFile.Write(buffer, count);
        mPosition += n;
        return n;
    }
    bool Seek(uint64_t position) override
    {
        if (position > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        mFile.Seek(int64_t(position), 0);
        mPosition = uint64_t(std::max<int64_t>(mFile.Tell(), 0));
        return mPosition == position;
    }
    // Kept here: asking the file each time costs a system call per chunk.
    uint64_t Tell() override { return mPosition; }
    uint64_t Size() override { return mSize >= 0 ? uint64_t(mSize) : uint64_t(std::max<int64_t>(mFile.GetSize(), 0)); }

    bool OpenRead(const char* name)
    {
        if (!mFile.OpenRegular(name, true, std::numeric_limits<int64_t>::max())) return false;
        mSize = mFile.GetSize();
        return mSize >= 0;
    }
    bool OpenWrite(const char* name, int mode) { return mFile.Open(name, mode, true); }
    bool Close() { return mFile.Close(); }
    bool SeekEnd()
    {
        mFile.Seek(0, 2);
        const int64_t at = mFile.Tell();
        mPosition = uint64_t(std::max<int64_t>(at, 0));
        return at >= 0;
    }

private:
    QelFile mFile;
    int64_t mSize = -1;
    uint64_t mPosition = 0;
};

uint64_t Padded(uint64_t size, uint32_t align)
{
    const uint64_t rest = size % align;
    return rest ? size + (align - rest) : size;
}

} // namespace

template <bool Wide> qzIffFileT<Wide>::~qzIffFileT()
{
    if (mStream) abandon();
}

template <bool Wide> int qzIffFileT<Wide>::open(const char* name, const char* mode)
{
    if (mStream) close();
    mError = 0;
    if (!name || !*name || !mode) return Fail(kIffBadName);
    auto disk = std::make_unique<DiskStream>();
    const std::string m = mode;
    if (m == "r" || m == "rb") {
        if (!disk->OpenRead(name)) return Fail(kIffSystem);
        mWriting = false;
    } else if (m == "w" || m == "wb") {
        QelString folder = QelPathUtils::GetFolderName(name);
        if (folder.IsEmpty() && name[0] != '/') folder = ".";
        QelString temporary = QelPathUtils::GetTemporaryFileName(folder, ".iff-");
        if (temporary.IsEmpty()) return Fail(kIffSystem);
        if (!disk->OpenWrite(temporary, 4)) {
            QelFileUtils::Delete(temporary);
            return Fail(kIffSystem);
        }
        mTemporary = temporary;
        mTarget = name;
        mWriting = true;
    } else if (m == "r+" || m == "rb+" || m == "r+b") {
        // Edits in place, appending at the end.
        if (!QelFileUtils::Exists(name) || !disk->OpenWrite(name, 2) || !disk->SeekEnd()) return Fail(kIffSystem);
        mWriting = true;
    } else {
        return Fail(kIffBadName);
    }
    mStream = std::move(disk);
    mFailed = false;
    mLevels.clear();
    mChunk = Chunk();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::openStream(std::unique_ptr<qzIffStream> stream, bool forWrite)
{
    if (mStream) close();
    mError = 0;
    if (!stream) return Fail(kIffBadName);
    mStream = std::move(stream);
    mWriting = forWrite;
    mFailed = false;
    mLevels.clear();
    mChunk = Chunk();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::seekTopLevel(uint64_t position)
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    if (position > mStream->Size() || !mStream->Seek(position)) return Fail(kIffSystem);
    mLevels.clear();
    mChunk = Chunk();
    return 0;
}

template <bool Wide> bool qzIffFileT<Wide>::topLevelPosition(uint64_t& position) const
{
    if (!mStream || mWriting || !mLevels.empty() || mChunk.open) return false;
    position = mStream->Tell();
    return true;
}

template <bool Wide> int qzIffFileT<Wide>::close()
{
    if (!mStream) return -1;
    // A written file is complete only when every chunk and group it began has ended.
    const bool complete = !mFailed && (!mWriting || (mLevels.empty() && !mChunk.open));
    bool closed = true;
    if (auto* disk = dynamic_cast<DiskStream*>(mStream.get())) closed = disk->Close();
    mStream.reset();
    mLevels.clear();
    mChunk = Chunk();
    int result = (complete && closed) ? 0 : -1;
    if (!mTemporary.IsEmpty()) {
        if (result == 0 && !QelFileUtils::CommitTemporary(mTemporary, mTarget)) result = -1;
        if (result != 0) QelFileUtils::Delete(mTemporary);
        mTemporary.Clear();
        mTarget.Clear();
    }
    if (result != 0 && mError == 0) mError = kIffSystem;
    return result;
}

template <bool Wide> int qzIffFileT<Wide>::abandon()
{
    if (!mStream) return -1;
    if (auto* disk = dynamic_cast<DiskStream*>(mStream.get())) disk->Close();
    mStream.reset();
    if (!mTemporary.IsEmpty()) QelFileUtils::Delete(mTemporary);
    mTemporary.Clear();
    mTarget.Clear();
    mLevels.clear();
    mChunk = Chunk();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::Classify(qzIffTag tag, uint32_t& align, bool& prop) const
{
    prop = false;
    const qzIffTag prefix = tag & 0xFFFFFF00u;
    const char last = char(tag & 0xFF);
    const bool form = prefix == (qzMakeTag('F', 'O', 'R', 0));
    const bool cat = prefix == (qzMakeTag('C', 'A', 'T', 0));
    const bool list = prefix == (qzMakeTag('L', 'I', 'S', 0));
    const bool props = prefix == (qzMakeTag('P', 'R', 'O', 0));
    if (form || cat || list || props) {
        const char classic = form ? 'M' : cat ? ' ' : list ? 'T' : 'P';
        uint32_t own = 0;
        if (last == '4') own = 4;
        else if (last == '8') own = 8;
        else if (last == classic) own = 2;
        else if (last >= '0' && last <= '9') return kIffBadGroupWidth;
        if (own) {
            align = std::max(Alignment(), own);
            prop = props;
            if (props && (mLevels.empty() || (mLevels.back().tag & 0xFFFFFF00u) != qzMakeTag('L', 'I', 'S', 0)))
                return kIffPropOutsideList;
            return 0;
        }
    }
    if (mLevels.empty()) return kIffTopLevel;
    if (tag == qzMakeTag('P', 'A', 'T', 'H') || tag == qzMakeTag('I', 'N', 'C', 'L')) return kIffUnsupported;
    align = Alignment();
    return 1;
}

template <bool Wide> int qzIffFileT<Wide>::ReadBytes(void* buffer, size_t count)
{
    const size_t got = mStream->Read(buffer, count);
    if (got == count) return 0;
    return got == 0 ? kIffNothingRead : kIffShortRead;
}

template <bool Wide> int qzIffFileT<Wide>::readChunkHeader(qzIffTag& tag, uint64_t& size)
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    if (mChunk.open) {
        tag = mChunk.tag;
        size = mChunk.size;
        return mChunk.group ? kIffGroupHeader : kIffOk;
    }
    const uint64_t at = mStream->Tell();
    // What may hold this chunk: the rest of the group, or of the stream at the top level.
    uint64_t end = mStream->Size();
    if (!mLevels.empty()) {
        end = mLevels.back().start + mLevels.back().size;
        if (at >= end) return kIffEndOfGroup;
        if (end - at < kHeader) return Fail(kIffNoRoomForHeader);
    } else if (at >= end || end - at < kHeader) {
        return kIffEndOfGroup; // the end of the input
    }
    uint8_t h[16];
    if (int r = ReadBytes(h, kHeader)) return Fail(r);
    tag = qzIffTag(h[0]) << 24 | qzIffTag(h[1]) << 16 | qzIffTag(h[2]) << 8 | h[3];
    size = 0;
    const int first = Wide ? 8 : 4;
    for (int i = first; i < int(kHeader); ++i) size = size << 8 | h[i];
    // Only written sizes are read: unknown sizes (top bit) and sizes past what holds the chunk are
    // refused before anything is read or allocated.
    if (size > end - at - kHeader) {
        mStream->Seek(at);
        return Fail(mLevels.empty() ? kIffBeyondChunk : kIffBadSize);
    }
    if (tag == qzMakeTag('G', 'E', 'N', 'D') && !mLevels.empty()) {
        mStream->Seek(at); // the marker ends the group for every later call too
        return kIffEndOfGroup;
    }
    uint32_t align = 2;
    bool prop = false;
    const int kind = Classify(tag, align, prop);
    if (kind > 1) {
        mStream->Seek(at);
        return Fail(kind);
    }
    mChunk = Chunk();
    mChunk.open = true;
    mChunk.tag = tag;
    mChunk.headerAt = at;
    mChunk.start = at + kHeader;
    mChunk.size = size;
    mChunk.align = align;
    if (kind == 0) {
        uint8_t t[4];
        if (size < 4) {
            mChunk = Chunk();
            mStream->Seek(at);
            return Fail(kIffBadSize);
        }
        if (int r = ReadBytes(t, 4)) {
            mChunk = Chunk();
            mStream->Seek(at);
            return Fail(r);
        }
        mChunk.group = true;
        mChunk.type = qzIffTag(t[0]) << 24 | qzIffTag(t[1]) << 16 | qzIffTag(t[2]) << 8 | t[3];
        mChunk.consumed = 4;
        return kIffGroupHeader;
    }
    return kIffOk;
}

template <bool Wide> int qzIffFileT<Wide>::skipChunk()
{
    if (!mStream) return Fail(kIffSystem);
    if (!mChunk.open || mChunk.written) return 0;
    // Groups of the wide flavour are written without padding after them.
    uint64_t next = mChunk.start + Padded(mChunk.size, Wide && mChunk.group ? 1 : Alignment());
    // Padding missing at the end of a group or of the input is forgiven.
    const uint64_t end = mLevels.empty() ? mStream->Size() : mLevels.back().start + mLevels.back().size;
    next = std::min(next, std::max(end, mChunk.start + mChunk.size));
    mChunk = Chunk();
    if (!mStream->Seek(next)) return Fail(kIffSystem);
    return 0;
}

template <bool Wide> size_t qzIffFileT<Wide>::read(void* buffer, size_t count)
{
    if (!mStream || !mChunk.open || mChunk.group || mChunk.written) {
        Fail(kIffBeyondChunk);
        return 0;
    }
    const uint64_t left = mChunk.size - mChunk.consumed;
    size_t n = count;
    if (n > left) {
        n = size_t(left);
        Fail(kIffBeyondChunk);
    }
    if (n == 0) return 0;
    const size_t got = mStream->Read(buffer, n);
    mChunk.consumed += got;
    if (got < n) Fail(got == 0 ? kIffNothingRead : kIffShortRead);
    return got;
}

template <bool Wide> const uint8_t* qzIffFileT<Wide>::readChunk(qzIffTag& tag, uint64_t& size)
{
    if (mLevels.empty()) {
        Fail(kIffNoGroup);
        return nullptr;
    }
    const int r = readChunkHeader(tag, size);
    if (r == kIffGroupHeader) {
        skipChunk();
        Fail(kIffNotAGroup);
        return nullptr;
    }
    if (r != kIffOk) return nullptr;
    const uint64_t left = size - mChunk.consumed;
    if (left > mScratch.max_size()) {
        Fail(kIffNoMemory);
        return nullptr;
    }
    try {
        mScratch.resize(size_t(left) + 1); // never empty, so data() is never null
    } catch (const std::bad_alloc&) {
        Fail(kIffNoMemory);
        return nullptr;
    }
    if (left && read(mScratch.data(), size_t(left)) != left) {
        skipChunk();
        return nullptr;
    }
    skipChunk();
    size = left;
    return mScratch.data();
}

template <bool Wide> int qzIffFileT<Wide>::enterGroup(qzIffTag& tag, qzIffTag& type)
{
    uint64_t size = 0;
    const int r = readChunkHeader(tag, size);
    if (r == kIffOk) return kIffNotAGroup;
    if (r != kIffGroupHeader) return r;
    Level level;
    level.tag = tag;
    level.type = type = mChunk.type;
    level.headerAt = mChunk.headerAt;
    level.start = mChunk.start;
    level.size = mChunk.size;
    level.align = mChunk.align;
    mLevels.push_back(level);
    mChunk = Chunk();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::leaveGroup()
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    if (mLevels.empty()) return Fail(kIffNoGroup);
    const Level level = mLevels.back();
    mLevels.pop_back();
    mChunk = Chunk();
    uint64_t next = level.start + Padded(level.size, Wide ? 1 : Alignment());
    const uint64_t end = mLevels.empty() ? mStream->Size() : mLevels.back().start + mLevels.back().size;
    next = std::min(next, std::max(end, level.start + level.size));
    if (!mStream->Seek(next)) return Fail(kIffSystem);
    return 0;
}

template <bool Wide> char* qzIffFileT<Wide>::readString(char* buffer, size_t length)
{
    if (!buffer || length < 2) return nullptr;
    size_t n = 0;
    while (n + 1 < length) {
        char c = 0;
        if (read(&c, 1) != 1) break;
        if (c == '\0') {
            buffer[n] = '\0';
            return buffer;
        }
        buffer[n++] = c;
        if (c == '\r' || c == '\n') break;
    }
    if (n == 0) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

template <bool Wide> bool qzIffFileT<Wide>::WriteHeader(qzIffTag tag, uint64_t size)
{
    uint8_t h[16] = {};
    for (int i = 0; i < 4; ++i) h[i] = uint8_t(tag >> (24 - 8 * i));
    const int first = Wide ? 8 : 4;
    for (int i = int(kHeader) - 1; i >= first; --i, size >>= 8) h[i] = uint8_t(size);
    return mStream->Write(h, kHeader) == kHeader;
}

template <bool Wide> bool qzIffFileT<Wide>::WriteZeros(uint64_t count)
{
    static const uint8_t zeros[8] = {};
    return count == 0 || mStream->Write(zeros, size_t(count)) == count;
}

template <bool Wide> bool qzIffFileT<Wide>::PatchSize(uint64_t headerAt, uint64_t size)
{
    const uint64_t back = mStream->Tell();
    uint8_t s[8];
    const int width = Wide ? 8 : 4;
    for (int i = width - 1; i >= 0; --i, size >>= 8) s[i] = uint8_t(size);
    return mStream->Seek(headerAt + kHeader - width) && mStream->Write(s, width) == size_t(width) &&
           mStream->Seek(back);
}

template <bool Wide> int qzIffFileT<Wide>::beginChunk(qzIffTag tag, int64_t size)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (mChunk.open) return Fail(kIffBeyondChunk);
    uint32_t align = 2;
    bool prop = false;
    const int kind = Classify(tag, align, prop);
    if (kind > 1) return Fail(kind);
    if (kind == 0) return Fail(kIffBadType); // groups are begun with beginGroup
    const bool unknown = size < 0;
    if (!Wide && !unknown && uint64_t(size) > 0x7FFFFFFFu) return Fail(kIffBadSize);
    mChunk = Chunk();
    mChunk.open = true;
    mChunk.written = true;
    mChunk.unknown = unknown;
    mChunk.tag = tag;
    mChunk.headerAt = mStream->Tell();
    mChunk.start = mChunk.headerAt + kHeader;
    mChunk.size = unknown ? 0 : uint64_t(size);
    if (!WriteHeader(tag, mChunk.size)) {
        mFailed = true;
        mChunk = Chunk();
        return Fail(kIffSystem);
    }
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::write(const void* data, size_t count)
{
    if (!mStream || !mWriting || !mChunk.open || !mChunk.written) return Fail(kIffBeyondChunk);
    if (!mChunk.unknown && count > mChunk.size - mChunk.consumed) return Fail(kIffBeyondChunk);
    if (!Wide && mChunk.consumed + count > 0x7FFFFFFFu) return Fail(kIffBadSize);
    if (count && mStream->Write(data, count) != count) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    mChunk.consumed += count;
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::endChunk()
{
    if (!mStream || !mWriting || !mChunk.open || !mChunk.written) return Fail(kIffNoGroup);
    uint64_t padded = Padded(mChunk.consumed, Alignment());
    if (mChunk.unknown) {
        // A chunk whose size was fixed late gets at least the header width's padding.
        padded = Padded(padded, Wide ? 8 : 4);
        if (!PatchSize(mChunk.headerAt, mChunk.consumed)) {
            mFailed = true;
            return Fail(kIffSystem);
        }
    } else if (mChunk.consumed != mChunk.size) {
        return Fail(kIffBadSize);
    }
    if (!WriteZeros(padded - mChunk.consumed)) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    mChunk = Chunk();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::writeChunk(qzIffTag tag, uint64_t size, const void* data)
{
    if (size > uint64_t(std::numeric_limits<int64_t>::max()) || (size && !data)) return Fail(kIffBadSize);
    if (int r = beginChunk(tag, int64_t(size))) return r;
    if (int r = write(data, size_t(size))) return r;
    return endChunk();
}

template <bool Wide> int qzIffFileT<Wide>::writeString(const char* text)
{
    if (!text) text = "";
    const size_t n = std::strlen(text) + (mChunk.open ? 1 : 0);
    if (mChunk.open) return write(text, n);
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (mStream->Write(text, n) != n) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::beginGroup(qzIffTag tag, qzIffTag type)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (mChunk.open) return Fail(kIffBeyondChunk);
    if (type & 0x80000000u) return Fail(kIffBadType);
    uint32_t align = 2;
    bool prop = false;
    const int kind = Classify(tag, align, prop);
    if (kind > 1) return Fail(kind);
    if (kind == 1) return Fail(kIffNotAGroup);
    Level level;
    level.tag = tag;
    level.type = type;
    level.headerAt = mStream->Tell();
    level.start = level.headerAt + kHeader;
    level.align = align;
    const uint8_t t[4] = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8), uint8_t(type)};
    if (!WriteHeader(tag, 0) || mStream->Write(t, 4) != 4) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    mLevels.push_back(level);
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::endGroup()
{
    if (!mStream || !mWriting || mLevels.empty()) return Fail(kIffNoGroup);
    if (mChunk.open) return Fail(kIffBadSize);
    const Level level = mLevels.back();
    mLevels.pop_back();
    const uint64_t size = mStream->Tell() - level.start;
    // A narrow size field has 31 bits (the top one marks an unknown size): a larger group would be
    // stored wrong, so the file is not completed.
    if (!Wide && size > 0x7FFFFFFFu) {
        mFailed = true;
        return Fail(kIffBadSize);
    }
    if (!PatchSize(level.headerAt, size)) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    // The wide flavour pads no group; the narrow one pads to the enclosing alignment.
    if (!Wide && !WriteZeros(Padded(size, Alignment()) - size)) {
        mFailed = true;
        return Fail(kIffSystem);
    }
    return 0;
}

template <bool Wide> qzIffTag qzIffFileT<Wide>::groupTag(int kind) const
{
    const char w = Wide ? '8' : '4';
    if (kind == 1) return qzMakeTag('C', 'A', 'T', w);
    if (kind == 2) return qzMakeTag('L', 'I', 'S', w);
    return qzMakeTag('F', 'O', 'R', w);
}

template class qzIffFileT<false>;
template class qzIffFileT<true>;

// ---- Walking a file with handlers -------------------------------------------------------------

namespace {

// Nesting beyond this is refused: hostile files must not run the walk out of stack.
constexpr int kMaxParseDepth = 256;
constexpr qzIffTag kGroupEnd = qzMakeTag('G', 'E', 'N', 'D');

} // namespace

int qzIffFile::parse()
{
    const int result = ParseLevel(0);
    if (result == kIffEndOfGroup) mError = 0;
    else if (result != 47) mError = result;
    return result;
}

int qzIffFile::ParseLevel(int depth)
{
    for (;;) {
        qzIffTag tag = 0;
        uint64_t size = 0;
        int result = readChunkHeader(tag, size);
        if (result == kIffOk) {
            const int answer = handler ? handler->DispatchChunk(tag, size) : chunkHandler ? chunkHandler(this, tag, size) : 0;
            if (answer != 0) return answer;
            if ((result = skipChunk()) != 0) return result;
            continue;
        }
        if (result == kIffEndOfGroup) {
            if (depth > 0) {
                if (handler) handler->DispatchChunk(kGroupEnd, 0);
                else if (chunkHandler) chunkHandler(this, kGroupEnd, 0);
            }
            return kIffEndOfGroup;
        }
        if (result != kIffGroupHeader) return result;
        if (depth >= kMaxParseDepth) return mError = kIffBadSize;
        qzIffTag type = 0;
        if ((result = enterGroup(tag, type)) != 0) return result;
        const qzIffTag stem = tag & 0xFFFFFF00u;
        const bool list = stem == qzMakeTag('C', 'A', 'T', 0) || stem == qzMakeTag('L', 'I', 'S', 0);
        if (handler) {
            if (list) handler->DispatchBeginGroup(tag, type);
            else handler->DispatchBeginOtherGroup(tag, type);
        } else if (qzIffGroupHandler entered = list ? listHandler : formHandler) {
            if (const int answer = entered(this, tag, type)) return answer;
        }
        result = ParseLevel(depth + 1);
        if (result != kIffEndOfGroup) return result;
        if ((result = leaveGroup()) != 0) return result;
    }
}
