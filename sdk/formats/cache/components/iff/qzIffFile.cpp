#include "sdk/formats/cache/components/iff/qzIffFile.h"

#include "sdk/formats/cache/components/iff/KVIB/kvibChunk.h"
#include "sdk/formats/cache/components/iff/KVIB/qzIffVisitor.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelPath.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

qzIffTag qzTagFromString(const char* text)
{
    char c[4] = {0, 0, 0, 0};
    for (int i = 0; text && i < 4 && text[i]; ++i) c[i] = text[i];
    return qzMakeTag(c[0], c[1], c[2], c[3]);
}

namespace {

// FORM, CAT, LIST and PROP in any of their widths: begun with beginGroup, never as a chunk.
bool IsGroupTag(qzIffTag tag)
{
    const char last = char(tag & 0xFF);
    switch (tag & 0xFFFFFF00u) {
    case qzMakeTag('F', 'O', 'R', 0): return last == 'M' || last == '4' || last == '8';
    case qzMakeTag('C', 'A', 'T', 0): return last == ' ' || last == '4' || last == '8';
    case qzMakeTag('L', 'I', 'S', 0): return last == 'T' || last == '4' || last == '8';
    case qzMakeTag('P', 'R', 'O', 0): return last == 'P' || last == '4' || last == '8';
    default: return false;
    }
}

} // namespace

template <bool Wide> qzIffFileT<Wide>::~qzIffFileT()
{
    if (mStream) abandon();
}

template <bool Wide> int qzIffFileT<Wide>::FailWith(int code)
{
    const int left = kvibGetError();
    return Fail(left ? left : code);
}

template <bool Wide> int qzIffFileT<Wide>::Attach(Stream* stream, bool forWrite)
{
    mStream = stream;
    mWriting = forWrite;
    mFailed = false;
    return 0;
}

template <bool Wide> bool qzIffFileT<Wide>::ChunkOpen() const
{
    return mStream && !mStream->levels.empty() && mStream->levels.back().tag != 0;
}

template <bool Wide> int64_t qzIffFileT<Wide>::ChunkRoom() const
{
    const auto& node = mStream->levels.back();
    if (node.size < 0) return -1;
    return std::max<int64_t>(0, int64_t(node.dataStart) + node.size - mStream->position);
}

template <bool Wide> int qzIffFileT<Wide>::open(const char* name, const char* mode)
{
    if (mStream) close();
    mError = 0;
    if (!name || !*name || !mode) return Fail(kIffBadName);
    const std::string m = mode;
    Stream* stream = nullptr;
    bool writing = true;
    if (m == "r" || m == "rb") {
        stream = kvibOpenFileT<Wide>(name, "rb");
        writing = false;
    } else if (m == "w" || m == "wb") {
        // Written through the handle that made the temporary beside the target, never reopened
        // by name: a link put at the name meanwhile is not followed.
        QelString temporary;
        std::FILE* file = QelFileUtils::CreateTemporaryBeside(name, "wb", temporary);
        if (!file) return Fail(kIffSystem);
        stream = kvibAdoptFileT<Wide>(file, temporary, "wb");
        if (!stream) {
            const int error = kvibGetError();
            QelFileUtils::Delete(temporary);
            return Fail(error ? error : kIffSystem);
        }
        mTemporary = temporary;
        mTarget = name;
    } else if (m == "r+" || m == "rb+" || m == "r+b") {
        // Edits in place, appending at the end.
        stream = kvibOpenFileT<Wide>(name, "r+b");
        if (stream && kvibSeekT<Wide>(stream, 0, 2) != 0) {
            const int error = kvibGetError();
            kvibAbandonT<Wide>(stream);
            return Fail(error ? error : kIffSystem);
        }
    } else {
        return Fail(kIffBadName);
    }
    if (!stream) return FailWith(kIffSystem);
    return Attach(stream, writing);
}

template <bool Wide> int qzIffFileT<Wide>::openMemory(const void* bytes, size_t count)
{
    if (mStream) close();
    mError = 0;
    if (!bytes && count > 0) return Fail(kIffBadName);
    if (uint64_t(count) > uint64_t(std::numeric_limits<Size>::max())) return Fail(kIffBadSize);
    // The stream's own block holds the copy, so the caller's bytes may go at once.
    Stream* stream = kvibOpenSizedT<Wide>("mem:", "w+", sizeof(Stream));
    if (!stream) return FailWith(kIffSystem);
    if (kvibWriteT<Wide>(stream, bytes, Size(count)) != Size(count) || kvibSeekT<Wide>(stream, 0, 0) != 0) {
        const int error = kvibGetError();
        kvibAbandonT<Wide>(stream);
        return Fail(error ? error : kIffNoMemory);
    }
    return Attach(stream, false);
}

template <bool Wide> int qzIffFileT<Wide>::openMemoryOutput()
{
    if (mStream) close();
    mError = 0;
    Stream* stream = kvibOpenSizedT<Wide>("mem:", "w+", sizeof(Stream));
    if (!stream) return FailWith(kIffSystem);
    return Attach(stream, true);
}

template <bool Wide> const uint8_t* qzIffFileT<Wide>::memoryData(uint64_t& size) const
{
    Size bytes = 0;
    const uint8_t* data = mStream ? kvibMemoryDataT<Wide>(mStream, &bytes) : nullptr;
    size = data && bytes > 0 ? uint64_t(bytes) : 0;
    return data;
}

template <bool Wide> int qzIffFileT<Wide>::openStream(Stream* stream, bool forWrite)
{
    if (mStream) close();
    mError = 0;
    if (!stream) return Fail(kIffBadName);
    return Attach(stream, forWrite);
}

template <bool Wide> int qzIffFileT<Wide>::seekTopLevel(uint64_t position)
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    if (position > uint64_t(std::numeric_limits<Size>::max()) ||
        (mStream->extent >= 0 && position > uint64_t(mStream->extent)))
        return Fail(kIffSystem);
    if (kvibSeekT<Wide>(mStream, Size(position), 0) != 0) return Fail(kIffSystem);
    mStream->levels.clear();
    return 0;
}

template <bool Wide> bool qzIffFileT<Wide>::topLevelPosition(uint64_t& position) const
{
    if (!mStream || mWriting || mStream->levels.size() > 1 || ChunkOpen()) return false;
    position = uint64_t(mStream->position);
    return true;
}

template <bool Wide> int qzIffFileT<Wide>::close()
{
    if (!mStream) return -1;
    // A written file is complete only when every chunk and group it began has ended.
    const bool complete = !mFailed && (!mWriting || (mStream->levels.size() <= 1 && !ChunkOpen()));
    int result = 0;
    if (complete) result = kvibCloseT<Wide>(mStream) == 0 ? 0 : -1;
    else result = (kvibAbandonT<Wide>(mStream), -1);
    const int streamError = kvibGetError();
    mStream = nullptr;
    if (!mTemporary.IsEmpty()) {
        if (result == 0 && !QelFileUtils::CommitTemporary(mTemporary, mTarget)) result = -1;
        if (result != 0) QelFileUtils::Delete(mTemporary);
        mTemporary.Clear();
        mTarget.Clear();
    }
    if (result != 0 && mError == 0) mError = streamError ? streamError : kIffSystem;
    return result;
}

template <bool Wide> int qzIffFileT<Wide>::abandon()
{
    if (!mStream) return -1;
    kvibAbandonT<Wide>(mStream);
    mStream = nullptr;
    if (!mTemporary.IsEmpty()) QelFileUtils::Delete(mTemporary);
    mTemporary.Clear();
    mTarget.Clear();
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::readChunkHeader(qzIffTag& tag, uint64_t& size)
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    int32_t readTag = 0;
    Size readSize = 0;
    const int result = kvibReadChunkHeaderT<Wide>(mStream, &readTag, &readSize);
    if (result != kIffOk && result != kIffGroupHeader) {
        if (result != kIffEndOfGroup) Fail(result);
        return result;
    }
    tag = qzIffTag(readTag);
    if (readSize < 0) {
        // A data chunk of open size cannot be read from a file that says nothing of its end.
        if (result == kIffOk) return Fail(kIffBadSize);
        readSize = 0;
    }
    size = uint64_t(readSize);
    return result;
}

template <bool Wide> int qzIffFileT<Wide>::skipChunk()
{
    if (!mStream) return Fail(kIffSystem);
    if (mWriting || !ChunkOpen()) return 0;
    // A group whose header was read is skipped whole.
    int result = kvibReadChunkHeaderT<Wide>(mStream, nullptr, nullptr);
    if (result == kIffGroupHeader) result = kvibSkipGroupT<Wide>(mStream);
    else if (result == kIffOk) result = kvibFinishChunkT<Wide>(mStream);
    else result = 0;
    return result ? Fail(result) : 0;
}

template <bool Wide> size_t qzIffFileT<Wide>::read(void* buffer, size_t count)
{
    if (!mStream || !ChunkOpen()) {
        Fail(kIffBeyondChunk);
        return 0;
    }
    const Size asked = Size(std::min<uint64_t>(count, uint64_t(std::numeric_limits<Size>::max())));
    const Size got = kvibReadChunkBytesT<Wide>(mStream, buffer, asked);
    if (got < asked || uint64_t(asked) < count) FailWith(kIffBeyondChunk);
    return size_t(std::max<Size>(got, 0));
}

template <bool Wide> const uint8_t* qzIffFileT<Wide>::readChunk(qzIffTag& tag, uint64_t& size)
{
    if (!mStream || mWriting) {
        Fail(kIffSystem);
        return nullptr;
    }
    if (mStream->levels.size() <= 1) {
        Fail(kIffNoGroup);
        return nullptr;
    }
    uint64_t length = 0;
    const int result = readChunkHeader(tag, length);
    if (result == kIffGroupHeader) {
        skipChunk();
        Fail(kIffNotAGroup);
        return nullptr;
    }
    if (result != kIffOk) return nullptr;
    const auto& node = mStream->levels.back();
    const Size left = Size(length - uint64_t(mStream->position - node.dataStart));
    const uint8_t* data = kvibGetChunkDataT<Wide>(mStream, left);
    if (!data) {
        FailWith(kIffShortRead);
        kvibFinishChunkT<Wide>(mStream);
        return nullptr;
    }
    if (const int code = kvibFinishChunkT<Wide>(mStream)) {
        Fail(code);
        return nullptr;
    }
    size = uint64_t(left);
    return data;
}

template <bool Wide> int qzIffFileT<Wide>::enterGroup(qzIffTag& tag, qzIffTag& type)
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    int32_t groupTag = 0, groupType = 0;
    const int result = kvibEnterGroupT<Wide>(mStream, &groupTag, &groupType);
    if (result == kIffOk) {
        tag = qzIffTag(groupTag);
        type = qzIffTag(groupType);
    } else if (result != kIffEndOfGroup && result != kIffNotAGroup) {
        Fail(result);
    }
    return result;
}

template <bool Wide> int qzIffFileT<Wide>::leaveGroup()
{
    if (!mStream || mWriting) return Fail(kIffSystem);
    if (mStream->levels.size() <= 1) return Fail(kIffNoGroup);
    const int result = kvibLeaveGroupT<Wide>(mStream);
    return result ? Fail(result) : 0;
}

template <bool Wide> char* qzIffFileT<Wide>::readString(char* buffer, size_t length)
{
    if (!buffer || length < 2 || !ChunkOpen()) return nullptr;
    return kvibGetLineT<Wide>(mStream, buffer, int(std::min<size_t>(length, INT_MAX)));
}

template <bool Wide> int qzIffFileT<Wide>::beginChunk(qzIffTag tag, int64_t size)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (IsGroupTag(tag)) return Fail(kIffBadType); // groups are begun with beginGroup
    if (size > int64_t(std::numeric_limits<Size>::max())) return Fail(kIffBadSize);
    const int result = kvibBeginChunkT<Wide>(mStream, int32_t(tag), size < 0 ? Size(-1) : Size(size));
    return result ? Fail(result) : 0;
}

template <bool Wide> int qzIffFileT<Wide>::write(const void* data, size_t count)
{
    if (!mStream || !mWriting || !ChunkOpen()) return Fail(kIffBeyondChunk);
    const int64_t room = ChunkRoom();
    if (room >= 0 && uint64_t(count) > uint64_t(room)) return Fail(kIffBeyondChunk);
    if (uint64_t(count) > uint64_t(std::numeric_limits<Size>::max()) - uint64_t(mStream->position))
        return Fail(kIffBadSize);
    if (count == 0) return 0;
    if (kvibWriteChunkBytesT<Wide>(mStream, data, Size(count)) != Size(count)) {
        mFailed = true;
        return FailWith(kIffSystem);
    }
    return 0;
}

template <bool Wide> int qzIffFileT<Wide>::endChunk()
{
    if (!mStream || !mWriting || !ChunkOpen()) return Fail(kIffNoGroup);
    const int result = kvibEndChunkT<Wide>(mStream);
    if (result == kIffSystem) mFailed = true;
    return result ? Fail(result) : 0;
}

template <bool Wide> int qzIffFileT<Wide>::writeChunk(qzIffTag tag, uint64_t size, const void* data)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (size > uint64_t(std::numeric_limits<Size>::max()) || (size && !data)) return Fail(kIffBadSize);
    if (IsGroupTag(tag)) return Fail(kIffBadType);
    const int result = kvibWriteChunkT<Wide>(mStream, int32_t(tag), Size(size), data);
    if (result == kIffSystem) mFailed = true;
    return result ? Fail(result) : 0;
}

template <bool Wide> int qzIffFileT<Wide>::writeString(const char* text)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (!text) text = "";
    if (ChunkOpen()) {
        const int64_t room = ChunkRoom();
        if (room >= 0 && uint64_t(std::strlen(text)) + 1 > uint64_t(room)) return Fail(kIffBeyondChunk);
    }
    const int result = kvibPutStringT<Wide>(mStream, text);
    if (result == kIffSystem) mFailed = true;
    return result ? Fail(result) : 0;
}

template <bool Wide> int qzIffFileT<Wide>::beginGroup(qzIffTag tag, qzIffTag type)
{
    if (!mStream || !mWriting) return Fail(kIffSystem);
    if (ChunkOpen()) return Fail(kIffChunkOpen);
    const int result = kvibBeginGroupT<Wide>(mStream, int32_t(tag), int32_t(type));
    if (result == kIffSystem) mFailed = true;
    return result ? Fail(result) : 0;
}

template <bool Wide> int qzIffFileT<Wide>::endGroup()
{
    if (!mStream || !mWriting || mStream->levels.size() <= 1) return Fail(kIffNoGroup);
    const int result = kvibEndGroupT<Wide>(mStream);
    if (result == kIffSystem) mFailed = true;
    return result ? Fail(result) : 0;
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
