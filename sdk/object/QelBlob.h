// QelBlob: a byte buffer shared between copies by a plain reference count (not thread-safe).
// Copies share; Modify takes a private copy first when the bytes are shared. The empty blob has
// no count, no data and size 0. Count and data come from QelMalloc.
#pragma once

class QelBlob {
public:
    QelBlob() = default;
    // size bytes, uninitialised; a size of 0 or less (or a failed allocation) gives an empty blob.
    explicit QelBlob(int size);
    // A private copy of the bytes.
    QelBlob(const void* data, int size);
    QelBlob(const QelBlob& other);
    QelBlob& operator=(const QelBlob& other);
    ~QelBlob();

    // Replaces the content by a private copy; a size of 0 or less (or null data) leaves it empty.
    void Assign(const void* data, int size);
    // The bytes, unshared first; null when empty (or when the private copy cannot be made).
    void* Modify();
    const void* GetData() const { return mData; }
    int GetSize() const { return mSize; }
    void Clear();

    bool operator==(const QelBlob& other) const;
    bool operator!=(const QelBlob& other) const { return !(*this == other); }

    // Holders of the bytes (0 when empty); for tests and diagnostics.
    int GetReferenceCount() const { return mReferenceCount ? *mReferenceCount : 0; }

private:
    void Release();

    int* mReferenceCount = nullptr;
    void* mData = nullptr;
    int mSize = 0;
};
