// Marking of heap memory for AddressSanitizer. In a sanitizer build the heaps poison every byte
// they hold but have not handed out (freed blocks, fresh free space), so a use after free in
// middleware code is reported. The bookkeeping the heaps keep inside free blocks is read and
// written through MetaLoad and MetaStore, which open the few bytes they touch for the moment of
// the access. Without the sanitizer all of this is plain memory access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VT_HEAP_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_HEAP_POISONING 1
#endif
#endif

#if defined(VT_HEAP_POISONING)
#include <sanitizer/asan_interface.h>
#endif

namespace Vantorium {

inline void PoisonMemory(const void* address, size_t size)
{
#if defined(VT_HEAP_POISONING)
    if (size) ASAN_POISON_MEMORY_REGION(address, size);
#endif
}

inline void UnpoisonMemory(const void* address, size_t size)
{
#if defined(VT_HEAP_POISONING)
    if (size) ASAN_UNPOISON_MEMORY_REGION(address, size);
#endif
}

#if defined(VT_HEAP_POISONING)
// Opens the 8-byte granules under [address, address + size) while it lives, when they were poisoned.
class MetaAccess {
public:
    MetaAccess(const void* address, size_t size)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address);
        Begin = a & ~uintptr_t(7);
        Size = ((a + size + 7) & ~uintptr_t(7)) - Begin;
        Poisoned = __asan_region_is_poisoned(reinterpret_cast<void*>(Begin), Size) != nullptr;
        if (Poisoned) ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(Begin), Size);
    }
    ~MetaAccess()
    {
        if (Poisoned) ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(Begin), Size);
    }
    MetaAccess(const MetaAccess&) = delete;
    MetaAccess& operator=(const MetaAccess&) = delete;

private:
    uintptr_t Begin;
    size_t Size;
    bool Poisoned;
};
#endif

template <typename T> inline T MetaLoad(const T* address)
{
#if defined(VT_HEAP_POISONING)
    MetaAccess open(address, sizeof(T));
#endif
    T value;
    std::memcpy(&value, address, sizeof(T));
    return value;
}

template <typename T> inline void MetaStore(T* address, T value)
{
#if defined(VT_HEAP_POISONING)
    MetaAccess open(address, sizeof(T));
#endif
    std::memcpy(address, &value, sizeof(T));
}

} // namespace Vantorium
