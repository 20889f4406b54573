// QelLayerElementArray: the typed, growable item array behind every layer element (direct values
// and int indices). Items are fixed-size values of one QelValueType, contiguous in one block
// {int32 count; int32 capacity in groups of four; items}. Every operation leaves a status code
// (QelLayerElementArrayStatus). Locks are nesting guards on one thread: a read count, a write flag
// and the flags of an outstanding bulk lock (GetLocked/Release).
// Invariants: 0 <= count <= 4 x capacity; a block never exceeds kMaxBytes; a read or lock in
// another type than the array's converts through QelConvertValue or fails, so no call ever copies
// more bytes than the caller's type holds.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/object/QelValueType.h"

#include <cstdint>

class QelColor;
struct QelVector2;
struct QelVector4;
class QelObject;

enum QelLayerElementArrayStatus : int {
    kQelArraySuccess = 0,
    kQelArrayTypeMismatch = 1,      // a nonzero type that is not the array's (and has no conversion)
    kQelArrayConversionFailed = 2,  // a converted buffer was not written back completely
    kQelArrayInvalidCall = 3,       // no storage, null argument, index or size out of range
    kQelArrayLockRefused = 4,       // GetLocked: write in progress (read) or reads held (write)
    kQelArrayWriteRefused = 5,      // read locks are held
    kQelArrayReadRefused = 6,       // a write is in progress
    kQelArrayUnknownPointer = 7,    // Release of a pointer this array did not hand out
    kQelArrayBulkLockOutstanding = 8,
};

enum QelLayerElementArrayLock : int {
    kQelArrayLockRead = 1,
    kQelArrayLockWrite = 2,
    kQelArrayLockReadWrite = 3,
};

// The item size of a value type as layer-element arrays store it (8 for references).
int QelLayerElementItemSize(QelValueType type);

// The value type of a C++ item type used by the typed accessors.
template <typename T> struct QelLayerValueTypeOf;
template <> struct QelLayerValueTypeOf<bool> { static constexpr QelValueType value = kQelValueBool; };
template <> struct QelLayerValueTypeOf<int> { static constexpr QelValueType value = kQelValueInteger; };
template <> struct QelLayerValueTypeOf<float> { static constexpr QelValueType value = kQelValueFloat; };
template <> struct QelLayerValueTypeOf<double> { static constexpr QelValueType value = kQelValueNumber; };
template <> struct QelLayerValueTypeOf<QelVector2> { static constexpr QelValueType value = kQelValueVector2; };
template <> struct QelLayerValueTypeOf<QelVector4> { static constexpr QelValueType value = kQelValueVector4; };
template <> struct QelLayerValueTypeOf<QelColor> { static constexpr QelValueType value = kQelValueVector4; };
template <> struct QelLayerValueTypeOf<void*> { static constexpr QelValueType value = kQelValueReference; };
template <> struct QelLayerValueTypeOf<QelObject*> { static constexpr QelValueType value = kQelValueReference; };

// The block and its two hooks. The plain storage's hooks do nothing; the material element
// installs one that keeps the items in step with a node's material connections.
class QelLayerElementArrayStorage {
public:
    explicit QelLayerElementArrayStorage(int itemSize);
    virtual ~QelLayerElementArrayStorage();
    // Runs after every write lock is given back.
    virtual void AfterWrite();
    // Runs whenever a read or write lock is taken.
    virtual void BeforeAccess();

    int GetItemSize() const { return mItemSize; }
    int GetCount() const;
    int GetCapacity() const; // in groups of four items
    bool HasBlock() const { return mBlock != nullptr; }
    uint8_t* GetItems() const;
    uint8_t* ItemAt(int index) const { return GetItems() + int64_t(index) * mItemSize; }

    // Block primitives: false (and nothing changed) on a bad size or a failed allocation.
    // AppendZeros grows the capacity geometrically (at least doubling); Resize sets it exactly.
    bool AppendZeros(int n);
    bool Insert(int index, const void* value);
    bool Resize(int n);
    void LowerCount(int n);
    void RemoveAt(int index);
    void Free();

private:
    struct Header {
        int32_t count;
        int32_t capacity;
    };
    // Exactly groups groups; *zeroed (optional) tells whether the block is a new zeroed one.
    bool Reallocate(int64_t groups, bool* zeroed);
    int64_t MaxGroups() const;

    Header* mBlock = nullptr;
    int mItemSize = 0;
};

class QelLayerElementArray {
public:
    // The largest block an array accepts; sizes from files beyond it are refused (status 3).
    static constexpr int64_t kMaxBytes = int64_t(1) << 32;

    explicit QelLayerElementArray(QelValueType type);
    virtual ~QelLayerElementArray();
    QelLayerElementArray(const QelLayerElementArray&) = delete;
    QelLayerElementArray& operator=(const QelLayerElementArray&) = delete;

    // Bulk lock: flags 1 read, 3 read and write, 2 write with the items reset to zero. With the
    // array's own type (or type 0 on a reference array) the storage itself is handed out;
    // another type gives a converted copy, written back by Release when it was locked for writing.
    virtual void* GetLocked(int lockFlags, QelValueType type);
    // Gives a bulk lock back and nulls *pointer. A converted copy handed out for writing is
    // converted back from the type it was made in (both recorded at GetLocked), whatever type is
    // passed here, so a mismatched or early Release never reads past the copy or loses it.
    virtual void Release(void** pointer, QelValueType type);
    virtual int64_t GetStride() const { return mStride; }
    // A new buffer (SDK allocator) of count items converted to the type, and its size in bytes;
    // false (nothing allocated) when a conversion fails or the type has no plain item form.
    virtual bool ConvertCopy(QelValueType type, void** buffer, int64_t* size);

    QelValueType GetValueType() const { return mValueType; }
    int GetStatus() const { return mStatus; }
    void ClearStatus() { mStatus = kQelArraySuccess; }
    int GetItemSize() const;

    int GetCount();
    // Reads item index into buffer. Type 0 or the array's type copies the item; another type
    // converts (the buffer then holds that type). Failure leaves zeros of the buffer's type
    // (plain types) and false.
    bool GetAt(int index, void* buffer, QelValueType type);
    bool GetFirst(void* buffer, QelValueType type);
    bool GetLast(void* buffer, QelValueType type);
    void SetAt(int index, const void* value, QelValueType type);
    void SetLast(const void* value, QelValueType type);
    // SetAt with the int type.
    void SetIntAt(int index, const int* value) { SetAt(index, value, kQelValueInteger); }
    int Add(const void* value, QelValueType type);
    int InsertAt(int index, const void* value, QelValueType type);
    void AddMultiple(int n);
    void RemoveAt(int index, void* buffer, QelValueType type);
    void RemoveLast(void* buffer, QelValueType type);
    bool Remove(const void* value, QelValueType type);
    int Find(const void* value, QelValueType type);
    int FindAfter(int start, const void* value, QelValueType type);
    int FindBefore(int start, const void* value, QelValueType type);
    // Negative or oversized counts are refused with status 3 and change nothing.
    void SetCount(int n);
    void Resize(int n);
    void Clear();
    void* GetItemPointer(int index, QelValueType type);
    void GetWritePointer(int index, void** pointer, QelValueType type);
    void* GetRawItems();
    bool IsLocked() const;
    void SetStorage(QelLayerElementArrayStorage* storage);
    QelLayerElementArrayStorage* GetStorage() const { return mStorage; }
    bool operator==(const QelLayerElementArray& other) const;
    bool operator!=(const QelLayerElementArray& other) const { return !(*this == other); }

    // Lock primitives (R read count, W write flag, L bulk-lock flags).
    bool ReadLock();
    void ReadUnlock();
    bool WriteLock();
    void WriteUnlock();
    bool WriteLockDiscard();
    int GetReadCount() const { return mReadCount; }
    bool IsWriting() const { return mWriting; }
    int GetLockFlags() const { return mLockFlags; }

    // Typed forms: fixed value-type codes over the operations above.
    template <typename T> T GetAt(int index)
    {
        T value{};
        GetAt(index, &value, QelLayerValueTypeOf<T>::value);
        return value;
    }
    template <typename T> void SetAt(int index, const T& value) { SetAt(index, &value, QelLayerValueTypeOf<T>::value); }
    template <typename T> int Add(const T& value) { return Add(&value, QelLayerValueTypeOf<T>::value); }
    template <typename T> int Find(const T& value) { return Find(&value, QelLayerValueTypeOf<T>::value); }
    template <typename T> T* GetLocked(int lockFlags = kQelArrayLockRead)
    {
        return static_cast<T*>(GetLocked(lockFlags, QelLayerValueTypeOf<T>::value));
    }
    template <typename T> void Release(T** pointer)
    {
        Release(reinterpret_cast<void**>(pointer), QelLayerValueTypeOf<T>::value);
    }
    // Item-by-item copy of another array read as T (the layer elements' copy); nothing onto itself.
    template <typename T> void CopyFrom(QelLayerElementArray& source) { CopyItems(source, QelLayerValueTypeOf<T>::value); }

private:
    struct ConvertedBuffer {
        void* buffer;
        QelValueType type;
        bool forWrite; // handed out with lock bit 1: written back on release
    };

    void CopyItems(QelLayerElementArray& source, QelValueType type);
    bool IsOwnType(QelValueType type) const { return type == kQelValueUndefined || type == mValueType; }
    // The value to compare items with: itself, or converted into scratch; null (status set) when
    // there is no storage or no conversion.
    const void* SearchValue(const void* value, QelValueType type, void* scratch);
    bool ReadItem(int index, void* buffer, QelValueType type);
    bool FitsBlock(int64_t count) const;
    bool BeginRead();
    bool BeginWrite();
    void UndoBulkLock(int flags);

    QelValueType mValueType;
    int mStatus = kQelArraySuccess;
    int mReadCount = 0;
    bool mWriting = false;
    QelLayerElementArrayStorage* mStorage = nullptr;
    int64_t mStride = 0;
    int mLockFlags = 0;
    bool mHandedOut = false;
    QelArray<ConvertedBuffer> mConverted;
};
