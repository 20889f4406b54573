// Sequentially consistent operations on a 64-bit integer in memory. Header-only: each is one
// locked instruction or a short compare-exchange loop the compiler emits inline.
#pragma once

#include <cstdint>

namespace Platform {

inline int64_t AtomicLoad(const int64_t* word) { return __atomic_load_n(word, __ATOMIC_SEQ_CST); }
inline void AtomicStore(int64_t* word, int64_t value) { __atomic_store_n(word, value, __ATOMIC_SEQ_CST); }

// Each returns the value the word held before the operation.
inline int64_t AtomicFetchAdd(int64_t* word, int64_t value) { return __atomic_fetch_add(word, value, __ATOMIC_SEQ_CST); }
inline int64_t AtomicFetchSub(int64_t* word, int64_t value) { return __atomic_fetch_sub(word, value, __ATOMIC_SEQ_CST); }
inline int64_t AtomicFetchAnd(int64_t* word, int64_t value) { return __atomic_fetch_and(word, value, __ATOMIC_SEQ_CST); }
inline int64_t AtomicFetchOr(int64_t* word, int64_t value) { return __atomic_fetch_or(word, value, __ATOMIC_SEQ_CST); }
inline int64_t AtomicFetchXor(int64_t* word, int64_t value) { return __atomic_fetch_xor(word, value, __ATOMIC_SEQ_CST); }
// Stores ~(old & value).
inline int64_t AtomicFetchNand(int64_t* word, int64_t value) { return __atomic_fetch_nand(word, value, __ATOMIC_SEQ_CST); }
inline int64_t AtomicExchange(int64_t* word, int64_t value) { return __atomic_exchange_n(word, value, __ATOMIC_SEQ_CST); }

// True when the word held `expected` and now holds `desired`.
inline bool AtomicCompareExchange(int64_t* word, int64_t expected, int64_t desired)
{
    return __atomic_compare_exchange_n(word, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// Pointer-sized forms for lock-free reads of list heads.
template <typename T> inline T* AtomicLoadPointer(T* const* slot) { return __atomic_load_n(slot, __ATOMIC_SEQ_CST); }
template <typename T> inline void AtomicStorePointer(T** slot, T* value) { __atomic_store_n(slot, value, __ATOMIC_SEQ_CST); }

} // namespace Platform
