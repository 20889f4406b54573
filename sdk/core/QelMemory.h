// The SDK's allocation entry points. Every heap block of the SDK goes through four replaceable
// handlers; the host installs its own once, before any SDK block exists, and keeps them.
// A null slot means the C library function. Blocks carry no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

using QelMallocProc = void* (*)(size_t size);
using QelCallocProc = void* (*)(size_t count, size_t size);
using QelReallocProc = void* (*)(void* block, size_t size);
using QelFreeProc = void (*)(void* block);

void* QelMalloc(size_t size);
void* QelCalloc(size_t count, size_t size);
void* QelRealloc(void* block, size_t size);
void QelFree(void* block);

void QelSetMallocHandler(QelMallocProc handler);
void QelSetCallocHandler(QelCallocProc handler);
void QelSetReallocHandler(QelReallocProc handler);
void QelSetFreeHandler(QelFreeProc handler);

QelMallocProc QelGetMallocHandler();
QelCallocProc QelGetCallocHandler();
QelReallocProc QelGetReallocHandler();
QelFreeProc QelGetFreeHandler();

QelMallocProc QelGetDefaultMallocHandler();
QelCallocProc QelGetDefaultCallocHandler();
QelReallocProc QelGetDefaultReallocHandler();
QelFreeProc QelGetDefaultFreeHandler();

void* QelDefaultMalloc(size_t size);
void* QelDefaultCalloc(size_t count, size_t size);
void* QelDefaultRealloc(void* block, size_t size);
void QelDefaultFree(void* block);

// Copies into a new block from QelMalloc; null in, or a failed allocation, gives null.
char* QelStrDup(const char* text);
char16_t* QelWcsDup(const char16_t* text);

// Frees *block and nulls it; nothing when it is already null.
void QelFreeAndClear(void** block);
template <typename T> inline void QelFreeAndClear(T*& block)
{
    if (block) {
        void* p = const_cast<void*>(static_cast<const void*>(block));
        block = nullptr;
        QelFree(p);
    }
}

// Runs the (virtual) destructor of an object built in a QelMalloc block, frees it, nulls the pointer.
template <typename T> inline void QelDeleteAndClear(T*& object)
{
    if (object) {
        T* p = object;
        object = nullptr;
        p->~T();
        QelFree(const_cast<void*>(static_cast<const void*>(p)));
    }
}

// Allocates with QelMalloc and constructs; null when the allocation fails.
template <typename T, typename... Args> inline T* QelNew(Args&&... args)
{
    void* p = QelMalloc(sizeof(T));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys and frees an object made by QelNew; null does nothing.
template <typename T> inline void QelDelete(T* object)
{
    if (object) {
        object->~T();
        QelFree(const_cast<void*>(static_cast<const void*>(object)));
    }
}

// Arrays of constructed elements: the element count as a signed 32-bit number at the start of the
// block, the elements after a header of one maximal alignment so doubles stay aligned.
inline constexpr size_t kQelArrayHeader = alignof(std::max_align_t);

template <typename T> inline T* QelNewArray(int count)
{
    static_assert(alignof(T) <= kQelArrayHeader);
    if (count < 0) return nullptr;
    const uint64_t bytes = uint64_t(count) * sizeof(T) + kQelArrayHeader;
    if (bytes > SIZE_MAX) return nullptr;
    auto* block = static_cast<unsigned char*>(QelMalloc(size_t(bytes)));
    if (!block) return nullptr;
    *reinterpret_cast<int32_t*>(block) = count;
    T* first = reinterpret_cast<T*>(block + kQelArrayHeader);
    for (int i = 0; i < count; ++i) new (first + i) T();
    return first;
}

template <typename T> inline void QelDeleteArray(T* first)
{
    if (!first) return;
    unsigned char* block = reinterpret_cast<unsigned char*>(first) - kQelArrayHeader;
    const int32_t count = *reinterpret_cast<int32_t*>(block);
    for (int32_t i = 0; i < count; ++i) first[i].~T();
    QelFree(block);
}
