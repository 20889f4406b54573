// Sequentially consistent atomic operations on a 64-bit integer in memory.
// The plain update forms return nothing or true; the Fetch... forms return the old value and the
// ...Fetch forms the new one. Nand stores ~(old & value).
#pragma once

#include "platform/PlatformAtomic.h"

#include <cstdint>

inline void QelAtomicIncrement(int64_t* word) { Platform::AtomicFetchAdd(word, 1); }
inline void QelAtomicDecrement(int64_t* word) { Platform::AtomicFetchSub(word, 1); }

inline bool QelAtomicAdd(int64_t* word, int64_t value) { Platform::AtomicFetchAdd(word, value); return true; }
inline bool QelAtomicSubtract(int64_t* word, int64_t value) { Platform::AtomicFetchSub(word, value); return true; }
inline bool QelAtomicAnd(int64_t* word, int64_t value) { Platform::AtomicFetchAnd(word, value); return true; }
inline bool QelAtomicOr(int64_t* word, int64_t value) { Platform::AtomicFetchOr(word, value); return true; }
inline bool QelAtomicXor(int64_t* word, int64_t value) { Platform::AtomicFetchXor(word, value); return true; }
inline bool QelAtomicNand(int64_t* word, int64_t value) { Platform::AtomicFetchNand(word, value); return true; }

inline int64_t QelAtomicFetchIncrement(int64_t* word) { return Platform::AtomicFetchAdd(word, 1); }
inline int64_t QelAtomicFetchDecrement(int64_t* word) { return Platform::AtomicFetchSub(word, 1); }
inline int64_t QelAtomicFetchAdd(int64_t* word, int64_t value) { return Platform::AtomicFetchAdd(word, value); }
inline int64_t QelAtomicFetchSubtract(int64_t* word, int64_t value) { return Platform::AtomicFetchSub(word, value); }
inline int64_t QelAtomicFetchAnd(int64_t* word, int64_t value) { return Platform::AtomicFetchAnd(word, value); }
inline int64_t QelAtomicFetchOr(int64_t* word, int64_t value) { return Platform::AtomicFetchOr(word, value); }
inline int64_t QelAtomicFetchXor(int64_t* word, int64_t value) { return Platform::AtomicFetchXor(word, value); }
inline int64_t QelAtomicFetchNand(int64_t* word, int64_t value) { return Platform::AtomicFetchNand(word, value); }

// New values are computed in unsigned arithmetic so a wrap-around matches the stored word.
inline int64_t QelAtomicIncrementFetch(int64_t* word) { return int64_t(uint64_t(Platform::AtomicFetchAdd(word, 1)) + 1u); }
inline int64_t QelAtomicDecrementFetch(int64_t* word) { return int64_t(uint64_t(Platform::AtomicFetchSub(word, 1)) - 1u); }
inline int64_t QelAtomicAddFetch(int64_t* word, int64_t value)
{
    return int64_t(uint64_t(Platform::AtomicFetchAdd(word, value)) + uint64_t(value));
}
inline int64_t QelAtomicSubtractFetch(int64_t* word, int64_t value)
{
    return int64_t(uint64_t(Platform::AtomicFetchSub(word, value)) - uint64_t(value));
}
inline int64_t QelAtomicAndFetch(int64_t* word, int64_t value) { return Platform::AtomicFetchAnd(word, value) & value; }
inline int64_t QelAtomicOrFetch(int64_t* word, int64_t value) { return Platform::AtomicFetchOr(word, value) | value; }
inline int64_t QelAtomicXorFetch(int64_t* word, int64_t value) { return Platform::AtomicFetchXor(word, value) ^ value; }
inline int64_t QelAtomicNandFetch(int64_t* word, int64_t value) { return ~(Platform::AtomicFetchNand(word, value) & value); }

inline int64_t QelAtomicExchange(int64_t* word, int64_t value) { return Platform::AtomicExchange(word, value); }

// True when the word held `expected` and now holds `desired`.
inline bool QelAtomicCompareExchange(int64_t* word, int64_t expected, int64_t desired)
{
    return Platform::AtomicCompareExchange(word, expected, desired);
}
