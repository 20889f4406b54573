#include "sdk/formats/native/QelNativeBlockReader.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeByteOrder.h"
#include "sdk/formats/native/QelNativeStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kRecordHeaderSize = 13;
// Arrays: type code, then count, encoding and stored length.
constexpr uint32_t kArrayHeaderSize = 12;
constexpr uintptr_t kArrayAlignment = 8;

bool IsArrayCode(unsigned char code)
{
    switch (code) {
    case 'b': case 'c': case 'h': case 'i': case 'f': case 'd': case 'l': return true;
    default: return false;
    }
}

// Bytes of a scalar value after its type code; 0 for codes with a length or unknown codes.
uint32_t ScalarPayloadSize(unsigned char code)
{
    switch (code) {
    case 'C': case 'Z': return 1;
    case 'Y': return 2;
    case 'I': case 'F': return 4;
    case 'L': case 'D': return 8;
    default: return 0;
    }
}

// The window of a chain of readers starts small (a file of a few records reads little) and
// doubles at each refill up to its full size.
constexpr int kFirstWindow = 32768;
constexpr int kWindow = 262144;

// Owned value blocks keep this many bytes in front, so an array that starts the record lands on a
// 16-byte boundary (allocations are 16-byte aligned and its payload follows 13 bytes).
constexpr size_t kOwnedFront = 3;

uint32_t HashNameNoCase(const char* name)
{
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        h = (h ^ uint32_t(*p >= 'A' && *p <= 'Z' ? *p + ('a' - 'A') : *p)) * 16777619u;
    return h;
}

} // namespace

QelNativeBlockReader::QelNativeBlockReader(QelNativeStream* stream, int64_t start, bool binary, bool swap, int64_t limit)
    : mStream(stream), mStart(start), mLimit(limit), mBinary(binary), mSwap(swap)
{
}

QelNativeBlockReader::QelNativeBlockReader(QelNativeBlockReader* parent, int64_t start, int64_t limit)
    : mStream(parent->mStream), mParent(parent), mStart(start), mLimit(limit), mDepth(parent->mDepth + 1),
      mBinary(parent->mBinary), mSwap(parent->mSwap)
{
}

QelNativeBlockReader::~QelNativeBlockReader() { Clear(); }

namespace {

// A list kept for the next block is at most this large; a larger one goes with its block.
constexpr size_t kKeptBytes = 65536;
// A field table cleared for the next block is at most this large.
constexpr size_t kClearedBytes = 4096;

template <typename T> void Keep(QelArray<T>& list)
{
    if (size_t(list.GetCapacity()) * sizeof(T) > kKeptBytes)
        list.Clear();
    else
        list.RemoveAll();
}

// The text buffers count their capacity: what is in use is counted apart.
void KeepText(QelArray<char>& text)
{
    if (size_t(text.GetCount()) > kKeptBytes) text.Clear();
}

} // namespace

void QelNativeBlockReader::Empty()
{
    CloseChild();
    for (int i = 0; i < mInstances.GetCount(); ++i) {
        QelNativeFieldInstance& instance = mInstances[i];
        QelFree(instance.scratch);
        if (instance.ownsValues) QelFree(const_cast<unsigned char*>(instance.values) - kOwnedFront);
    }
    Keep(mInstances);
    Keep(mFields);
    Keep(mOrder);
    Keep(mValues);
    KeepText(mText);
    mTextUsed = 0;
    KeepText(mLine);
    Keep(mMarkers);
    mNextMarker = 0;
    Keep(mPhysical);
    mChunkCapacity = 0;
    mChunkOffset = 0;
    mChunkPosition = mChunkFill = 0;
    mChunkEnded = false;
    mLinePosition = mLineEnd = mBraceDepth = 0;
    mEndOfBlock = false;
    mSkipTo = -1;
    ForgetSpecials();
    Keep(mOpenStarts);
    Keep(mFound);
    mExtents.Clear();
    mWindowOffset = 0;
    mWindowFill = 0;
    mStreamSize = -1;
    KeepText(mNamePool);
    mNameUsed = 0;
    // The field table must come back empty: a small one is cleared in place, a larger one goes
    // (clearing it would cost every later block what the one large block needed).
    if (size_t(mHash.GetCount()) * sizeof(int) > kClearedBytes)
        mHash.Clear();
    else if (mHash.GetCount() > 0)
        std::memset(mHash.GetArray(), 0, size_t(mHash.GetCount()) * sizeof(int));
    Keep(mSorted);
    mCurrentField = -1;
    if (mOwnsBuffer) QelFree(mBuffer);
    mBuffer = nullptr;
    mBufferSize = mBufferUsed = 0;
    mOwnsBuffer = false;
    mRead = false;
    mEnd = 0;
}

void QelNativeBlockReader::Clear()
{
    Empty();
    QelDeleteAndClear(mSpare);
    mInstances.Clear();
    mFields.Clear();
    mOrder.Clear();
    mValues.Clear();
    mText.Clear();
    mLine.Clear();
    mMarkers.Clear();
    mPhysical.Clear();
    mOpenStarts.Clear();
    mFound.Clear();
    mWindow.Clear();
    mNamePool.Clear();
    mHash.Clear();
    mSorted.Clear();
}

bool QelNativeBlockReader::Read()
{
    Empty();
    if (!mStream || mStart < 0) return false;
    const bool ok = (mBinary ? ReadBinary() : ReadAscii()) && FinishFields();
    if (!ok) {
        Clear();
        return false;
    }
    mRead = true;
    Rewind();
    return true;
}

bool QelNativeBlockReader::ReadFirstRecord()
{
    mFirstRecordOnly = !mBinary;
    const bool ok = Read();
    mFirstRecordOnly = false;
    return ok;
}

size_t QelNativeBlockReader::ReadAt(int64_t offset, void* buffer, size_t want)
{
    auto* out = static_cast<unsigned char*>(buffer);
    QelNativeBlockReader* top = this;
    while (top->mParent) top = top->mParent;
    size_t done = 0;
    while (done < want) {
        const int64_t at = offset + int64_t(done);
        const int64_t windowEnd = top->mWindowOffset + top->mWindowFill;
        if (at >= top->mWindowOffset && at < windowEnd) {
            const size_t n = std::min(want - done, size_t(windowEnd - at));
            std::memcpy(out + done, top->mWindow.GetArray() + (at - top->mWindowOffset), n);
            done += n;
            continue;
        }
        if (!mStream->Seek(at, 0)) break;
        const size_t rest = want - done;
        int size = std::clamp(top->mWindow.GetCount() * 2, kFirstWindow, kWindow);
        // Never larger than the file (when its size is known): a small file allocates no more
        // than it holds.
        if (top->mStreamSize < 0) top->mStreamSize = std::max<int64_t>(mStream->Size(), 0);
        if (top->mStreamSize > 0 && top->mStreamSize < size) size = int(top->mStreamSize);
        // A read as long as the window (or one the window cannot grow for) goes straight to the
        // caller.
        if (rest >= size_t(kWindow) || (size > top->mWindow.GetCount() && !top->mWindow.Resize(size))) {
            done += mStream->Read(out + done, rest);
            break;
        }
        // A child starts inside the chunk its parent read, so it may start up to a chunk behind
        // where the window ends: a step forward keeps the window's last quarter, which such a
        // child found again only by reading it from the stream a second time.
        char* window = top->mWindow.GetArray();
        const int keep = at == windowEnd ? std::min(top->mWindowFill, top->mWindow.GetCount() / 4) : 0;
        if (keep > 0) std::memmove(window, window + (top->mWindowFill - keep), size_t(keep));
        const size_t got = mStream->Read(window + keep, size_t(top->mWindow.GetCount() - keep));
        top->mWindowOffset = at - keep;
        top->mWindowFill = keep + int(got);
        if (got == 0) break;
    }
    return done;
}

bool QelNativeBlockReader::MeasureBinary(int64_t& lastEnd)
{
    int64_t position = mStart;
    for (;;) {
        unsigned char bytes[4];
        if (ReadAt(position, bytes, 4) != 4) return false;
        const int64_t end = QelNativeByteOrder::Load<uint32_t>(bytes, mSwap);
        if (end == 0) break;
        // A record is at least its header long; offsets only rise, and stay inside the limit.
        if (end < position + kRecordHeaderSize || end > mLimit) return false;
        position = end;
    }
    lastEnd = position;
    return true;
}

unsigned char* QelNativeBlockReader::Reserve(size_t length, bool alignArray, bool& owned)
{
    owned = false;
    if (mBuffer) {
        size_t pad = 0;
        if (alignArray) {
            const uintptr_t payload = reinterpret_cast<uintptr_t>(mBuffer + mBufferUsed) + 1 + kArrayHeaderSize;
            pad = size_t((kArrayAlignment - payload % kArrayAlignment) % kArrayAlignment);
        }
        if (pad > mBufferSize - mBufferUsed || length > mBufferSize - mBufferUsed - pad) return nullptr;
        unsigned char* place = mBuffer + mBufferUsed + pad;
        mBufferUsed += pad + length;
        return place;
    }
    // Blocks too large for one buffer: the record's bytes alone.
    auto* block = static_cast<unsigned char*>(QelMalloc(length + kOwnedFront));
    if (!block) return nullptr;
    owned = true;
    return block + kOwnedFront;
}

bool QelNativeBlockReader::LoadValues(QelNativeFieldInstance& instance, uint32_t length, int64_t& position)
{
    // The first byte tells whether the record starts with an array; then the rest follows it.
    unsigned char first = 0;
    if (ReadAt(position, &first, 1) != 1) return false;
    bool owned = false;
    unsigned char* place = Reserve(length, IsArrayCode(first), owned);
    if (!place) return false;
    instance.values = place;
    instance.ownsValues = owned;
    place[0] = first;
    if (length > 1 && ReadAt(position + 1, place + 1, length - 1) != length - 1) return false;
    instance.valueLength = length;
    position += length;
    return true;
}

bool QelNativeBlockReader::IndexValues(QelNativeFieldInstance& instance, uint32_t count)
{
    const unsigned char* bytes = instance.values;
    const uint64_t length = instance.valueLength;
    instance.firstValue = mValues.GetCount();
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (offset >= length) return false;
        const unsigned char code = bytes[offset];
        uint64_t advance = 1 + uint64_t(ScalarPayloadSize(code));
        if (code == 'S' || code == 'R') {
            if (offset + 5 > length) return false;
            advance = 5 + uint64_t(QelNativeByteOrder::Load<uint32_t>(bytes + offset + 1, mSwap));
        } else if (IsArrayCode(code)) {
            if (offset + 1 + kArrayHeaderSize > length) return false;
            advance = 1 + kArrayHeaderSize + uint64_t(QelNativeByteOrder::Load<uint32_t>(bytes + offset + 9, mSwap));
        } else if (advance == 1) {
            return false; // unknown type code
        }
        if (offset + advance > length) return false;
        if (mValues.Add(uint32_t(offset + 1)) < 0) return false;
        offset += advance;
    }
    instance.valueCount = int(count);
    return true;
}

bool QelNativeBlockReader::GrowHash()
{
    const int size = mHash.GetCount() ? mHash.GetCount() * 2 : 16;
    QelArray<int> grown;
    if (!grown.Resize(size)) return false;
    const uint32_t mask = uint32_t(size - 1);
    for (int f = 0; f < mFields.GetCount(); ++f) {
        uint32_t slot = HashNameNoCase(mNamePool.GetArray() + mFields[f].name) & mask;
        while (grown[int(slot)] != 0) slot = (slot + 1) & mask;
        grown[int(slot)] = f + 1;
    }
    mHash = std::move(grown);
    return true;
}

int QelNativeBlockReader::AddField(const char* name, uint32_t hash)
{
    const size_t length = std::strlen(name) + 1;
    const int64_t offset = mNameUsed;
    if (!GrowText(mNamePool, offset + int64_t(length))) return -1;
    std::memcpy(mNamePool.GetArray() + offset, name, length);
    mNameUsed = int(offset + int64_t(length));
    QelNativeField field;
    field.name = uint32_t(offset);
    const int index = mFields.Add(field);
    if (index < 0) return -1;
    // Kept at most half full, so probing stays short and always ends at an empty slot.
    if (int64_t(mFields.GetCount()) * 2 > mHash.GetCount()) {
        if (!GrowHash()) return -1;
        return index;
    }
    const uint32_t mask = uint32_t(mHash.GetCount() - 1);
    uint32_t slot = hash & mask;
    while (mHash[int(slot)] != 0) slot = (slot + 1) & mask;
    mHash[int(slot)] = index + 1;
    return index;
}

int QelNativeBlockReader::FindField(const char* name)
{
    if (!name || mHash.GetCount() == 0) return -1;
    const uint32_t mask = uint32_t(mHash.GetCount() - 1);
    for (uint32_t slot = HashNameNoCase(name) & mask;; slot = (slot + 1) & mask) {
        const int entry = mHash[int(slot)];
        if (entry == 0) return -1;
        if (QelStringCompareNoCase(mNamePool.GetArray() + mFields[entry - 1].name, name) == 0) return entry - 1;
    }
}

int QelNativeBlockReader::AddInstance(const char* name)
{
    int field = FindField(name);
    if (field < 0) field = AddField(name, HashNameNoCase(name));
    if (field < 0) return -1;
    QelNativeFieldInstance instance;
    instance.field = field;
    const int added = mInstances.Add(instance);
    if (added < 0) return -1;
    ++mFields[field].instanceCount;
    return added;
}

bool QelNativeBlockReader::ReadBinary()
{
    int64_t lastEnd = 0;
    if (!MeasureBinary(lastEnd)) return false;
    const uint64_t size = uint64_t(lastEnd - mStart) + 1;
    if (mParent && mParent->mBuffer) {
        mBuffer = mParent->mBuffer + mParent->mBufferUsed;
        mBufferSize = mParent->mBufferSize - mParent->mBufferUsed;
    } else if (size <= kMaxSharedBuffer) {
        mBuffer = static_cast<unsigned char*>(QelMalloc(size_t(size)));
        if (!mBuffer) return false;
        mBufferSize = size_t(size);
        mOwnsBuffer = true;
    }

    int64_t position = mStart;
    int64_t previousEnd = mStart;
    for (;;) {
        unsigned char header[kRecordHeaderSize];
        if (ReadAt(position, header, kRecordHeaderSize) != size_t(kRecordHeaderSize)) return false;
        position += kRecordHeaderSize;
        const int64_t end = QelNativeByteOrder::Load<uint32_t>(header, mSwap);
        if (end == 0) {
            mEnd = position;
            // The chain read through its window: the stream stands wherever that left it.
            return mParent || mStream->Seek(mEnd, 0);
        }
        const uint32_t count = QelNativeByteOrder::Load<uint32_t>(header + 4, mSwap);
        const uint32_t length = QelNativeByteOrder::Load<uint32_t>(header + 8, mSwap);
        const int nameLength = header[12];
        if (end <= previousEnd || end > lastEnd) return false;
        char name[256];
        if (nameLength > 0 && ReadAt(position, name, size_t(nameLength)) != size_t(nameLength)) return false;
        name[nameLength] = 0;
        position += nameLength;
        // The values lie inside the record; a record never reaches past its own end.
        if (position + int64_t(length) > end) return false;

        const int index = AddInstance(name);
        if (index < 0) return false;
        QelNativeFieldInstance& instance = mInstances[index];
        instance.end = end;
        if (count != 0) {
            // Every value takes at least two bytes: the count cannot claim more than that.
            if (uint64_t(count) * 2 > length) return false;
            if (!LoadValues(instance, length, position) || !IndexValues(instance, count)) return false;
        } else {
            position += length;
        }
        if (position < end) instance.subBlock = position;
        position = previousEnd = end;
    }
}

bool QelNativeBlockReader::FinishFields()
{
    const int instances = mInstances.GetCount();
    mOrder.RemoveAll();
    if (!mOrder.Reserve(instances)) return false;
    for (int i = 0; i < instances; ++i) mOrder.Add(0);
    int next = 0;
    for (int f = 0; f < mFields.GetCount(); ++f) {
        mFields[f].firstInstance = next;
        mFields[f].buildCursor = 0;
        next += mFields[f].instanceCount;
    }
    for (int i = 0; i < instances; ++i) {
        QelNativeField& field = mFields[mInstances[i].field];
        mOrder[field.firstInstance + field.buildCursor++] = i;
    }
    const int fields = mFields.GetCount();
    mSorted.RemoveAll();
    if (!mSorted.Reserve(fields)) return false;
    for (int f = 0; f < fields; ++f) mSorted.Add(f);
    const char* pool = mNamePool.GetArray();
    const QelNativeField* list = mFields.GetArray();
    std::sort(mSorted.GetArray(), mSorted.GetArray() + fields, [pool, list](int a, int b) {
        return QelStringCompareNoCase(pool + list[a].name, pool + list[b].name) < 0;
    });
    return true;
}

void QelNativeBlockReader::Rewind()
{
    CloseChild();
    for (int f = 0; f < mFields.GetCount(); ++f) mFields[f].readCursor = 0;
    mCurrentField = mFields.GetCount() > 0 ? GetFieldAtMapIndex(0) : -1;
}

int QelNativeBlockReader::GetFieldAtMapIndex(int i)
{
    return i >= 0 && i < mSorted.GetCount() ? mSorted[i] : -1;
}

const char* QelNativeBlockReader::GetNameAtMapIndex(int i)
{
    const int field = GetFieldAtMapIndex(i);
    return field < 0 ? nullptr : mNamePool.GetArray() + mFields[field].name;
}

QelNativeFieldInstance* QelNativeBlockReader::GetInstance(int field, int j)
{
    const QelNativeField* f = GetField(field);
    if (!f || j < 0 || j >= f->instanceCount) return nullptr;
    return &mInstances[mOrder[f->firstInstance + j]];
}

QelNativeFieldInstance* QelNativeBlockReader::GetCurrentInstance()
{
    const QelNativeField* f = GetField(mCurrentField);
    return f ? GetInstance(mCurrentField, f->readCursor) : nullptr;
}

const unsigned char* QelNativeBlockReader::GetPayload(const QelNativeFieldInstance& instance, int i) const
{
    if (i < 0 || i >= instance.valueCount) return nullptr;
    return instance.values + mValues[instance.firstValue + i];
}

const char* QelNativeBlockReader::GetText(const QelNativeFieldInstance& instance, int i) const
{
    if (i < 0 || i >= instance.valueCount) return nullptr;
    return mText.GetArray() + mValues[instance.firstValue + i];
}

const char* QelNativeBlockReader::GetFieldNameOf(const QelNativeFieldInstance& instance) const
{
    return instance.field >= 0 && instance.field < mFields.GetCount() ? mNamePool.GetArray() + mFields[instance.field].name : "";
}

void* QelNativeBlockReader::GetScratch(QelNativeFieldInstance& instance, size_t size)
{
    if (size == 0) size = 1;
    if (instance.scratchSize >= size) return instance.scratch;
    void* grown = QelRealloc(instance.scratch, size);
    if (!grown) return nullptr;
    instance.scratch = grown;
    instance.scratchSize = size;
    return grown;
}

QelNativeBlockReader* QelNativeBlockReader::OpenChild(bool& corrupt)
{
    corrupt = false;
    CloseChild();
    QelNativeFieldInstance* instance = GetCurrentInstance();
    if (!instance || instance->subBlock == 0) return nullptr;
    corrupt = true;
    if (mDepth >= kMaxDepth) return nullptr;
    QelNativeBlockReader* child = mSpare;
    mSpare = nullptr;
    if (child) {
        child->mStart = instance->subBlock;
        child->mLimit = instance->end;
    } else {
        child = QelNew<QelNativeBlockReader>(this, instance->subBlock, instance->end);
        if (!child) return nullptr;
    }
    if (!child->Read()) {
        QelDelete(child);
        return nullptr;
    }
    corrupt = false;
    mChild = child;
    return child;
}

void QelNativeBlockReader::CloseChild()
{
    if (!mChild) return;
    mChild->Empty();
    QelDelete(mSpare);
    mSpare = mChild;
    mChild = nullptr;
}
