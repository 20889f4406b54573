#include "sdk/object/QelBlob.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

// A count of 1 and a copy of size bytes (uninitialised when source is null); false on failure.
bool MakeBuffer(const void* source, int size, int*& count, void*& data)
{
    count = static_cast<int*>(QelMalloc(sizeof(int)));
    data = QelMalloc(size_t(size));
    if (!count || !data) {
        QelFree(count);
        QelFree(data);
        count = nullptr;
        data = nullptr;
        return false;
    }
    *count = 1;
    if (source) std::memcpy(data, source, size_t(size));
    return true;
}

} // namespace

QelBlob::QelBlob(int size)
{
    if (size > 0 && MakeBuffer(nullptr, size, mReferenceCount, mData)) mSize = size;
}

QelBlob::QelBlob(const void* data, int size)
{
    Assign(data, size);
}

QelBlob::QelBlob(const QelBlob& other)
    : mReferenceCount(other.mReferenceCount), mData(other.mData), mSize(other.mSize)
{
    if (mReferenceCount) ++*mReferenceCount;
}

QelBlob& QelBlob::operator=(const QelBlob& other)
{
    if (this == &other || mData == other.mData) return *this;
    Release();
    mReferenceCount = other.mReferenceCount;
    mData = other.mData;
    mSize = other.mSize;
    if (mReferenceCount) ++*mReferenceCount;
    return *this;
}

QelBlob::~QelBlob()
{
    Release();
}

void QelBlob::Assign(const void* data, int size)
{
    // Copy before releasing: the source may be our own bytes.
    int* count = nullptr;
    void* copy = nullptr;
    const bool made = size > 0 && data && MakeBuffer(data, size, count, copy);
    Release();
    if (made) {
        mReferenceCount = count;
        mData = copy;
        mSize = size;
    }
}

void* QelBlob::Modify()
{
    if (mReferenceCount && *mReferenceCount > 1) {
        int* count = nullptr;
        void* copy = nullptr;
        if (!MakeBuffer(mData, mSize, count, copy)) return nullptr;
        --*mReferenceCount;
        mReferenceCount = count;
        mData = copy;
    }
    return mData;
}

void QelBlob::Clear()
{
    Release();
}

void QelBlob::Release()
{
    if (mReferenceCount && --*mReferenceCount == 0) {
        QelFree(mData);
        QelFree(mReferenceCount);
    }
    mReferenceCount = nullptr;
    mData = nullptr;
    mSize = 0;
}

bool QelBlob::operator==(const QelBlob& other) const
{
    if (mSize != other.mSize) return false;
    return mSize <= 0 || mData == other.mData || std::memcmp(mData, other.mData, size_t(mSize)) == 0;
}
