#include "sdk/geometry/QelLayerElementArray.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelValueConvert.h"

#include <climits>
#include <cstring>

namespace {

// Item sizes per value type, in code order (references are 8-byte pointers).
constexpr int kItemSizes[kQelValueTypeCount] = {
    0, 1, 1, 2, 2, 4, 8, 8, 2, 1, 4, 4, 8, 16, 24, 32, 128, 4, 8, 8, 8, 24, 24, 10,
};

constexpr int kLargestItem = 128;

// Types whose items are plain bytes with zero as a valid value: only these are converted into
// or out of array storage (a string or blob item would need construction).
bool IsPlainType(int type)
{
    return (type >= kQelValueByte && type <= kQelValueEnum) || type == kQelValueTime || type == kQelValueReference;
}

void ZeroPlain(void* buffer, int type)
{
    if (buffer && IsPlainType(type)) std::memset(buffer, 0, size_t(kItemSizes[type]));
}

} // namespace

int QelLayerElementItemSize(QelValueType type)
{
    return type >= 0 && type < kQelValueTypeCount ? kItemSizes[type] : 0;
}

// ---- storage ----

QelLayerElementArrayStorage::QelLayerElementArrayStorage(int itemSize) : mItemSize(itemSize) {}

QelLayerElementArrayStorage::~QelLayerElementArrayStorage() { Free(); }

void QelLayerElementArrayStorage::AfterWrite() {}

void QelLayerElementArrayStorage::BeforeAccess() {}

int QelLayerElementArrayStorage::GetCount() const { return mBlock ? mBlock->count : 0; }

int QelLayerElementArrayStorage::GetCapacity() const { return mBlock ? mBlock->capacity : 0; }

uint8_t* QelLayerElementArrayStorage::GetItems() const
{
    return mBlock ? reinterpret_cast<uint8_t*>(mBlock + 1) : nullptr;
}

// The most groups a block may hold: the count limit and kMaxBytes of items.
int64_t QelLayerElementArrayStorage::MaxGroups() const
{
    const int64_t byBytes = mItemSize > 0 ? QelLayerElementArray::kMaxBytes / (4 * int64_t(mItemSize)) : INT32_MAX / 4;
    return byBytes < INT32_MAX / 4 ? byBytes : INT32_MAX / 4;
}

bool QelLayerElementArrayStorage::Reallocate(int64_t groups, bool* zeroed)
{
    if (zeroed) *zeroed = false;
    if (groups < 1 || groups > INT32_MAX / 4) return false;
    const int64_t bytes = int64_t(sizeof(Header)) + 4 * groups * mItemSize;
    if (bytes - int64_t(sizeof(Header)) > QelLayerElementArray::kMaxBytes) return false;
    Header* block;
    if (mBlock == nullptr) {
        // A first block comes zeroed from the allocator: large ones are fresh pages the system
        // has already cleared, so filling them again would touch every page twice.
        block = static_cast<Header*>(QelCalloc(1, size_t(bytes)));
        if (!block) return false;
        block->count = 0;
        if (zeroed) *zeroed = true;
    } else {
        block = static_cast<Header*>(QelRealloc(mBlock, size_t(bytes)));
        if (!block) return false;
    }
    mBlock = block;
    mBlock->capacity = int32_t(groups);
    return true;
}

bool QelLayerElementArrayStorage::AppendZeros(int n)
{
    const int64_t oldCount = GetCount();
    const int64_t count = oldCount + n;
    if (n < 0 || count > INT32_MAX - 3) return false;
    const int64_t groups = count + 3 < 8 ? 1 : (count + 3) / 4;
    bool zeroed = false;
    if (groups > GetCapacity()) {
        // Growing one item at a time (a polygon at a time) must not reallocate every few items:
        // the block at least doubles, within the limits; the count stays exact.
        int64_t grown = 2 * int64_t(GetCapacity());
        const int64_t most = MaxGroups();
        if (grown > most) grown = most;
        if (grown < groups) grown = groups;
        if (!Reallocate(grown, &zeroed) && (grown == groups || !Reallocate(groups, &zeroed))) return false;
    }
    if (!zeroed) std::memset(GetItems() + oldCount * mItemSize, 0, size_t((4 * groups - oldCount) * mItemSize));
    mBlock->count = int32_t(count);
    return true;
}

bool QelLayerElementArrayStorage::Insert(int index, const void* value)
{
    // The value may lie inside our own block, which growing can move.
    uint8_t copy[kLargestItem];
    std::memcpy(copy, value, size_t(mItemSize));
    const int count = GetCount();
    if (index < 0 || index > count || count == INT32_MAX - 3) return false;
    if (int64_t(count) >= 4 * int64_t(GetCapacity())) {
        const int64_t groups = GetCapacity() ? int64_t(GetCapacity()) * 2 : 1;
        if (!Reallocate(groups, nullptr)) return false;
    }
    uint8_t* at = ItemAt(index);
    std::memmove(at + mItemSize, at, size_t(int64_t(count - index) * mItemSize));
    std::memcpy(at, copy, size_t(mItemSize));
    ++mBlock->count;
    return true;
}

bool QelLayerElementArrayStorage::Resize(int n)
{
    if (n < 0 || n > INT32_MAX - 3) return false;
    const int64_t groups = n + 3 < 8 ? 1 : (int64_t(n) + 3) / 4;
    const int oldCount = GetCount();
    const int oldCapacity = GetCapacity();
    bool zeroed = false;
    if (groups != oldCapacity && !Reallocate(groups, &zeroed)) return false;
    const int64_t end = 4 * groups;
    const int64_t from = groups > oldCapacity ? oldCount : n;
    if (!zeroed) std::memset(GetItems() + from * mItemSize, 0, size_t((end - from) * mItemSize));
    mBlock->count = n;
    return true;
}

void QelLayerElementArrayStorage::LowerCount(int n)
{
    if (mBlock && n >= 0 && n <= mBlock->count) mBlock->count = n;
}

void QelLayerElementArrayStorage::RemoveAt(int index)
{
    const int count = GetCount();
    if (index < 0 || index >= count) return;
    uint8_t* at = ItemAt(index);
    std::memmove(at, at + mItemSize, size_t(int64_t(count - index - 1) * mItemSize));
    --mBlock->count;
}

void QelLayerElementArrayStorage::Free() { QelFreeAndClear(mBlock); }

// ---- array ----

QelLayerElementArray::QelLayerElementArray(QelValueType type) : mValueType(type)
{
    mStorage = QelNew<QelLayerElementArrayStorage>(QelLayerElementItemSize(type));
    mStride = QelLayerElementItemSize(type);
}

QelLayerElementArray::~QelLayerElementArray()
{
    QelDelete(mStorage);
    for (int i = 0; i < mConverted.GetCount(); ++i) QelFree(mConverted[i].buffer);
    mConverted.Clear();
}

int QelLayerElementArray::GetItemSize() const
{
    return mStorage ? mStorage->GetItemSize() : QelLayerElementItemSize(mValueType);
}

bool QelLayerElementArray::FitsBlock(int64_t count) const
{
    if (count < 0 || count > INT32_MAX - 3) return false;
    const int64_t groups = count + 3 < 8 ? 1 : (count + 3) / 4;
    return 4 * groups * GetItemSize() <= kMaxBytes;
}

// ---- lock primitives ----

bool QelLayerElementArray::ReadLock()
{
    if (mWriting) return false;
    if (mLockFlags & kQelArrayLockWrite) {
        mStatus = kQelArrayBulkLockOutstanding;
        return false;
    }
    mStorage->BeforeAccess();
    ++mReadCount;
    return true;
}

void QelLayerElementArray::ReadUnlock()
{
    if (mWriting) return;
    if (mLockFlags & kQelArrayLockWrite) {
        mStatus = kQelArrayBulkLockOutstanding;
        return;
    }
    if (mReadCount > 0) --mReadCount;
}

bool QelLayerElementArray::WriteLock()
{
    if (mReadCount > 0) return false;
    if (mLockFlags & kQelArrayLockRead) {
        mStatus = kQelArrayBulkLockOutstanding;
        return false;
    }
    mStorage->BeforeAccess();
    mWriting = true;
    return true;
}

void QelLayerElementArray::WriteUnlock()
{
    if (mLockFlags) {
        mStatus = kQelArrayBulkLockOutstanding;
        return;
    }
    mStorage->AfterWrite();
    mWriting = false;
}

bool QelLayerElementArray::WriteLockDiscard()
{
    if (!mStorage || !WriteLock()) return false;
    const int count = mStorage->GetCount();
    mStorage->Free();
    mStorage->AppendZeros(count);
    return true;
}

bool QelLayerElementArray::BeginRead()
{
    mStatus = kQelArrayReadRefused;
    if (!ReadLock()) return false;
    mStatus = kQelArraySuccess;
    return true;
}

bool QelLayerElementArray::BeginWrite()
{
    mStatus = kQelArrayWriteRefused;
    if (!WriteLock()) return false;
    mStatus = kQelArraySuccess;
    return true;
}

// ---- single-item operations ----

int QelLayerElementArray::GetCount()
{
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return 0;
    }
    if (!BeginRead()) return -1;
    const int count = mStorage->GetCount();
    ReadUnlock();
    return count;
}

// Copies or converts item index into a buffer of the given type; the read lock is held.
bool QelLayerElementArray::ReadItem(int index, void* buffer, QelValueType type)
{
    const uint8_t* item = mStorage->ItemAt(index);
    if (IsOwnType(type)) {
        std::memcpy(buffer, item, size_t(GetItemSize()));
        return true;
    }
    if (IsPlainType(mValueType) && QelConvertValue(buffer, type, item, mValueType)) return true;
    ZeroPlain(buffer, type);
    mStatus = kQelArrayTypeMismatch;
    return false;
}

bool QelLayerElementArray::GetAt(int index, void* buffer, QelValueType type)
{
    const QelValueType bufferType = IsOwnType(type) ? mValueType : type;
    if (!mStorage || !buffer) {
        ZeroPlain(buffer, bufferType);
        mStatus = kQelArrayInvalidCall;
        return false;
    }
    if (!BeginRead()) {
        ZeroPlain(buffer, bufferType);
        return false;
    }
    if (index < 0 || index >= mStorage->GetCount()) {
        ZeroPlain(buffer, bufferType);
        mStatus = kQelArrayInvalidCall;
    } else {
        ReadItem(index, buffer, type);
    }
    ReadUnlock();
    return mStatus == kQelArraySuccess;
}

bool QelLayerElementArray::GetFirst(void* buffer, QelValueType type) { return GetAt(0, buffer, type); }

bool QelLayerElementArray::GetLast(void* buffer, QelValueType type) { return GetAt(GetCount() - 1, buffer, type); }

void QelLayerElementArray::SetAt(int index, const void* value, QelValueType type)
{
    if (!mStorage || !value) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!IsOwnType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return;
    }
    if (!BeginWrite()) return;
    if (index < 0 || index >= mStorage->GetCount()) mStatus = kQelArrayInvalidCall;
    else std::memmove(mStorage->ItemAt(index), value, size_t(GetItemSize()));
    WriteUnlock();
}

void QelLayerElementArray::SetLast(const void* value, QelValueType type) { SetAt(GetCount() - 1, value, type); }

int QelLayerElementArray::Add(const void* value, QelValueType type)
{
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return -1;
    }
    return InsertAt(mStorage->GetCount(), value, type);
}

int QelLayerElementArray::InsertAt(int index, const void* value, QelValueType type)
{
    if (!mStorage || !value) {
        mStatus = kQelArrayInvalidCall;
        return -1;
    }
    if (!IsOwnType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return -1;
    }
    if (!BeginWrite()) return -1;
    int result = -1;
    if (index < 0 || index > mStorage->GetCount()) mStatus = kQelArrayInvalidCall;
    else if (mStorage->Insert(index, value)) result = index;
    WriteUnlock();
    return result;
}

void QelLayerElementArray::AddMultiple(int n)
{
    if (n < 1 || !mStorage) return;
    if (!FitsBlock(int64_t(mStorage->GetCount()) + n)) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!BeginWrite()) return;
    if (!mStorage->AppendZeros(n)) mStatus = kQelArrayInvalidCall;
    WriteUnlock();
}

void QelLayerElementArray::RemoveAt(int index, void* buffer, QelValueType type)
{
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!BeginWrite()) return;
    if (index < 0 || index >= mStorage->GetCount()) {
        mStatus = kQelArrayInvalidCall;
    } else if (!buffer || ReadItem(index, buffer, type)) {
        mStorage->RemoveAt(index);
    }
    WriteUnlock();
}

void QelLayerElementArray::RemoveLast(void* buffer, QelValueType type) { RemoveAt(GetCount() - 1, buffer, type); }

bool QelLayerElementArray::Remove(const void* value, QelValueType type)
{
    if (!IsOwnType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return false;
    }
    const int index = Find(value, type);
    if (index < 0) {
        if (mStatus == kQelArraySuccess) mStatus = kQelArrayInvalidCall;
        return false;
    }
    RemoveAt(index, nullptr, type);
    return mStatus == kQelArraySuccess;
}

int QelLayerElementArray::Find(const void* value, QelValueType type) { return FindAfter(-1, value, type); }

const void* QelLayerElementArray::SearchValue(const void* value, QelValueType type, void* scratch)
{
    if (!mStorage || !value) {
        mStatus = kQelArrayInvalidCall;
        return nullptr;
    }
    // A value of another type is searched for as the array's type, never read past its size.
    if (IsOwnType(type)) return value;
    if (!IsPlainType(mValueType) || !QelConvertValue(scratch, mValueType, value, type)) {
        mStatus = kQelArrayTypeMismatch;
        return nullptr;
    }
    return scratch;
}

int QelLayerElementArray::FindAfter(int start, const void* value, QelValueType type)
{
    uint8_t converted[kLargestItem] = {};
    value = SearchValue(value, type, converted);
    if (!value || !BeginRead()) return -1;
    const int size = GetItemSize();
    int found = -1;
    const int count = mStorage->GetCount();
    if (start >= -1 && start < count) {
        for (int i = start + 1; i < count; ++i) {
            if (std::memcmp(mStorage->ItemAt(i), value, size_t(size)) == 0) {
                found = i;
                break;
            }
        }
    }
    ReadUnlock();
    return found;
}

int QelLayerElementArray::FindBefore(int start, const void* value, QelValueType type)
{
    uint8_t converted[kLargestItem] = {};
    value = SearchValue(value, type, converted);
    if (!value || !BeginRead()) return -1;
    const int size = GetItemSize();
    int found = -1;
    if (start >= 0 && start < mStorage->GetCount()) {
        for (int i = start - 1; i >= 0; --i) {
            if (std::memcmp(mStorage->ItemAt(i), value, size_t(size)) == 0) {
                found = i;
                break;
            }
        }
    }
    ReadUnlock();
    return found;
}

void QelLayerElementArray::SetCount(int n)
{
    if (!mStorage || !FitsBlock(n)) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!BeginWrite()) return;
    const int count = mStorage->GetCount();
    if (n > count) {
        if (!mStorage->AppendZeros(n - count)) mStatus = kQelArrayInvalidCall;
    } else {
        mStorage->LowerCount(n);
    }
    WriteUnlock();
}

void QelLayerElementArray::Resize(int n)
{
    if (!mStorage || !FitsBlock(n)) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!BeginWrite()) return;
    if (!mStorage->Resize(n)) mStatus = kQelArrayInvalidCall;
    WriteUnlock();
}

void QelLayerElementArray::Clear()
{
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    if (!BeginWrite()) return;
    mStorage->Free();
    WriteUnlock();
}

void* QelLayerElementArray::GetItemPointer(int index, QelValueType type)
{
    if (!IsOwnType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return nullptr;
    }
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return nullptr;
    }
    if (!BeginWrite()) return nullptr;
    void* item = nullptr;
    if (index < 0 || index >= mStorage->GetCount()) mStatus = kQelArrayInvalidCall;
    else item = mStorage->ItemAt(index);
    WriteUnlock();
    return item;
}

void QelLayerElementArray::GetWritePointer(int index, void** pointer, QelValueType type)
{
    if (!pointer) {
        mStatus = kQelArrayInvalidCall;
        return;
    }
    *pointer = nullptr;
    if (!IsOwnType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return;
    }
    if (!mStorage || !mWriting || index < 0 || index >= mStorage->GetCount()) {
        mStatus = kQelArrayWriteRefused;
        return;
    }
    *pointer = mStorage->ItemAt(index);
    mStatus = kQelArraySuccess;
}

void* QelLayerElementArray::GetRawItems()
{
    mHandedOut = true;
    return mStorage ? mStorage->GetItems() : nullptr;
}

bool QelLayerElementArray::IsLocked() const { return mHandedOut || mWriting || mReadCount > 0 || mLockFlags != 0; }

void QelLayerElementArray::SetStorage(QelLayerElementArrayStorage* storage)
{
    if (storage == mStorage) return;
    QelDelete(mStorage);
    mStorage = storage;
}

bool QelLayerElementArray::operator==(const QelLayerElementArray& other) const
{
    const bool mine = mStorage && mStorage->HasBlock();
    const bool theirs = other.mStorage && other.mStorage->HasBlock();
    if (!mine || !theirs) return mine == theirs;
    const int count = mStorage->GetCount();
    if (count != other.mStorage->GetCount() || GetItemSize() != other.GetItemSize()) return false;
    return std::memcmp(mStorage->GetItems(), other.mStorage->GetItems(), size_t(int64_t(count) * GetItemSize())) == 0;
}

// ---- bulk access ----

bool QelLayerElementArray::ConvertCopy(QelValueType type, void** buffer, int64_t* size)
{
    if (buffer) *buffer = nullptr;
    if (size) *size = 0;
    if (!buffer || !mStorage || !IsPlainType(type) || !IsPlainType(mValueType)) return false;
    const int count = mStorage->GetCount();
    const int itemSize = kItemSizes[type];
    const int64_t bytes = int64_t(count) * itemSize;
    if (bytes > kMaxBytes) return false;
    // Zeroed, so a destination that keeps components (double3 into double4) starts defined;
    // one item at least, so an empty copy is still a pointer to give back.
    auto* copy = static_cast<uint8_t*>(QelCalloc(size_t(count > 0 ? count : 1), size_t(itemSize)));
    if (!copy) return false;
    const int sourceSize = GetItemSize();
    const uint8_t* items = mStorage->GetItems();
    for (int i = 0; i < count; ++i) {
        if (!QelConvertValue(copy + int64_t(i) * itemSize, type, items + int64_t(i) * sourceSize, mValueType)) {
            QelFree(copy);
            return false;
        }
    }
    *buffer = copy;
    if (size) *size = bytes;
    return true;
}

void QelLayerElementArray::UndoBulkLock(int flags)
{
    mLockFlags = 0;
    if (flags & kQelArrayLockWrite) {
        mStorage->AfterWrite();
        mWriting = false;
    } else if ((flags & kQelArrayLockRead) && !mWriting && mReadCount > 0) {
        --mReadCount;
    }
}

void* QelLayerElementArray::GetLocked(int lockFlags, QelValueType type)
{
    if (!mStorage) {
        mStatus = kQelArrayInvalidCall;
        return nullptr;
    }
    lockFlags &= kQelArrayLockReadWrite;
    switch (lockFlags) {
    case kQelArrayLockRead:
        if (mWriting) {
            mStatus = kQelArrayLockRefused;
            return nullptr;
        }
        if (mLockFlags & kQelArrayLockWrite) {
            mStatus = kQelArrayBulkLockOutstanding;
            return nullptr;
        }
        mStorage->BeforeAccess();
        ++mReadCount;
        break;
    case kQelArrayLockReadWrite:
        if (mReadCount > 0) return nullptr;
        if (mLockFlags & kQelArrayLockRead) {
            mStatus = kQelArrayBulkLockOutstanding;
            return nullptr;
        }
        mStorage->BeforeAccess();
        mWriting = true;
        break;
    case kQelArrayLockWrite:
        if (mReadCount > 0) {
            mStatus = kQelArrayLockRefused;
            return nullptr;
        }
        if (!WriteLockDiscard()) return nullptr;
        break;
    default: break;
    }
    mLockFlags = lockFlags;

    void* result = nullptr;
    if (type == mValueType || (mValueType == kQelValueReference && type == kQelValueUndefined)) {
        result = mStorage->GetItems();
        mStride = GetItemSize();
    } else {
        void* copy = nullptr;
        if (ConvertCopy(type, &copy, nullptr)) {
            if (mConverted.Add(ConvertedBuffer{copy, type, (lockFlags & kQelArrayLockWrite) != 0}) >= 0) {
                result = copy;
                mStride = kItemSizes[type];
            } else {
                QelFree(copy);
            }
        }
    }
    if (!result) UndoBulkLock(lockFlags);
    return result;
}

void QelLayerElementArray::Release(void** pointer, QelValueType type)
{
    (void)type; // a converted copy goes back from the type it was made in
    const int flags = mLockFlags;
    if (flags & kQelArrayLockWrite) {
        mLockFlags = 0;
        if (mStorage) mStorage->AfterWrite();
        mWriting = false;
    } else if (flags & kQelArrayLockRead) {
        if (!mWriting && mReadCount > 0) --mReadCount;
        if (mReadCount == 0) mLockFlags &= ~kQelArrayLockRead;
    }
    if (!pointer || !*pointer) return;

    int listed = -1;
    for (int i = 0; i < mConverted.GetCount(); ++i) {
        if (mConverted[i].buffer == *pointer) {
            listed = i;
            break;
        }
    }
    if (listed < 0) {
        if (!mStorage || *pointer != mStorage->GetItems()) {
            mStatus = kQelArrayUnknownPointer;
            return;
        }
    } else {
        const ConvertedBuffer converted = mConverted[listed];
        mConverted.RemoveAt(listed);
        if (converted.forWrite) {
            const int count = GetCount();
            mStatus = kQelArrayWriteRefused;
            if (count >= 0 && WriteLockDiscard()) {
                mStatus = kQelArraySuccess;
                mStorage->Resize(count);
                const int from = kItemSizes[converted.type];
                const auto* source = static_cast<const uint8_t*>(converted.buffer);
                for (int i = 0; i < count; ++i) {
                    if (!QelConvertValue(mStorage->ItemAt(i), mValueType, source + int64_t(i) * from, converted.type)) {
                        mStatus = kQelArrayConversionFailed;
                        break;
                    }
                }
                WriteUnlock();
            }
        }
        QelFree(converted.buffer);
    }
    *pointer = nullptr;
    mStride = GetItemSize();
}

void QelLayerElementArray::CopyItems(QelLayerElementArray& source, QelValueType type)
{
    if (&source == this) return;
    if (!IsOwnType(type) && !IsPlainType(type)) {
        mStatus = kQelArrayTypeMismatch;
        return;
    }
    mStatus = kQelArrayWriteRefused;
    if (!WriteLockDiscard()) return;
    int count = source.GetCount();
    if (count < 0) count = 0;
    const int current = mStorage->GetCount();
    bool sized = true;
    if (count > current) sized = FitsBlock(count) && mStorage->AppendZeros(count - current);
    else mStorage->LowerCount(count);
    if (sized && count > 0 && IsOwnType(type) && source.mValueType == mValueType && source.mStorage &&
        source.mStorage->GetCount() >= count && source.ReadLock()) {
        // Same item type on both sides: one block copy in place of an item-by-item read.
        std::memcpy(mStorage->GetItems(), source.mStorage->GetItems(), size_t(count) * size_t(GetItemSize()));
        source.ReadUnlock();
    } else if (sized) {
        uint8_t item[kLargestItem];
        for (int i = 0; i < count; ++i) {
            source.GetAt(i, item, type);
            if (IsOwnType(type)) std::memcpy(mStorage->ItemAt(i), item, size_t(GetItemSize()));
            else if (IsPlainType(type) && IsPlainType(mValueType)) QelConvertValue(mStorage->ItemAt(i), mValueType, item, type);
        }
    }
    WriteUnlock();
    mStatus = sized ? kQelArraySuccess : kQelArrayInvalidCall;
}
