// QelUniqueNameTable: makes marker names unique within one renaming pass. A name met again gets a
// decimal number: after a blank when it has no numeric suffix ("LFHD", "LFHD 1", "LFHD 2"), else
// its suffix counted on ("M7", "M8"). Names compare without regard to case; texts longer than
// kMaxText characters are cut there.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>

class QelUniqueNameTable {
public:
    static constexpr int kMaxText = 1023;

    explicit QelUniqueNameTable(int bits = 8, int growthStep = 64);

    // The stored text; null for an empty text.
    const char* Insert(const char* text, int64_t key);
    // The text of the latest slot holding the key; null when none.
    const char* TextOfKey(int64_t key) const;

private:
    int Hash(const char* text) const;
    bool Contains(const char* text) const;
    const char* Store(const char* text, int64_t key);

    const char* TextOf(int slot) const { return mPool.GetArray() + mOffsets[slot]; }

    int mMask;
    QelArray<int64_t> mKeys;
    // Each slot's NUL-terminated text in one pool.
    QelArray<int> mOffsets;
    QelArray<char> mPool;
    // Per bucket the latest slot hashed there, and per slot the one before it in its bucket.
    QelArray<int> mBucketHeads;
    QelArray<int> mPrevious;
};
