#include "sdk/core/QelMemory.h"

#include "platform/PlatformMemory.h"

#include <cstdlib>
#include <cstring>

namespace {
// Static initialisation points each slot at the C library; a setter given null empties the slot,
// which then also means the C library.
QelMallocProc gMalloc = &std::malloc;
QelCallocProc gCalloc = &std::calloc;
QelReallocProc gRealloc = &std::realloc;
QelFreeProc gFree = &std::free;
} // namespace

// Large blocks (a mesh's arrays, a file's tables) are advised large pages before their first
// touch: growing one then costs a fault per 2 MiB rather than per 4 KiB. The size is checked here
// first: nearly every block is small, and each would pay a call that does nothing.
void* QelMalloc(size_t size)
{
    void* block = gMalloc ? gMalloc(size) : std::malloc(size);
    if (size >= Platform::kLargeBufferSize) Platform::AdviseLargeBuffer(block, size);
    return block;
}
void* QelCalloc(size_t count, size_t size)
{
    void* block = gCalloc ? gCalloc(count, size) : std::calloc(count, size);
    // A block that came back holds count * size bytes, so the product did not overflow.
    if (block && count * size >= Platform::kLargeBufferSize) Platform::AdviseLargeBuffer(block, count * size);
    return block;
}
void* QelRealloc(void* block, size_t size)
{
    void* grown = gRealloc ? gRealloc(block, size) : std::realloc(block, size);
    if (size >= Platform::kLargeBufferSize) Platform::AdviseLargeBuffer(grown, size);
    return grown;
}
void QelFree(void* block)
{
    if (gFree) gFree(block);
    else std::free(block);
}

void QelSetMallocHandler(QelMallocProc handler) { gMalloc = handler; }
void QelSetCallocHandler(QelCallocProc handler) { gCalloc = handler; }
void QelSetReallocHandler(QelReallocProc handler) { gRealloc = handler; }
void QelSetFreeHandler(QelFreeProc handler) { gFree = handler; }

QelMallocProc QelGetMallocHandler() { return gMalloc; }
QelCallocProc QelGetCallocHandler() { return gCalloc; }
QelReallocProc QelGetReallocHandler() { return gRealloc; }
QelFreeProc QelGetFreeHandler() { return gFree; }

QelMallocProc QelGetDefaultMallocHandler() { return &std::malloc; }
QelCallocProc QelGetDefaultCallocHandler() { return &std::calloc; }
QelReallocProc QelGetDefaultReallocHandler() { return &std::realloc; }
QelFreeProc QelGetDefaultFreeHandler() { return &std::free; }

void* QelDefaultMalloc(size_t size) { return std::malloc(size); }
void* QelDefaultCalloc(size_t count, size_t size) { return std::calloc(count, size); }
void* QelDefaultRealloc(void* block, size_t size) { return std::realloc(block, size); }
void QelDefaultFree(void* block) { std::free(block); }

char* QelStrDup(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(QelMalloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

char16_t* QelWcsDup(const char16_t* text)
{
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    ++n;
    auto* copy = static_cast<char16_t*>(QelMalloc(n * sizeof(char16_t)));
    if (copy) std::memcpy(copy, text, n * sizeof(char16_t));
    return copy;
}

void QelFreeAndClear(void** block)
{
    if (block && *block) {
        void* p = *block;
        *block = nullptr;
        QelFree(p);
    }
}
