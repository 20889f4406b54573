#include "sdk/core/QelXmlMemory.h"

#include "sdk/core/QelMemory.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_XML_ARENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QEL_XML_ARENA_ASAN 1
#endif
#ifdef QEL_XML_ARENA_ASAN
#include <sanitizer/asan_interface.h>
// Under the sanitizer only the blocks handed out are addressable, so a read past a node or of a
// freed one still shows, as with heap blocks.
#define QEL_XML_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QEL_XML_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QEL_XML_POISON(p, n) ((void)(p), (void)(n))
#define QEL_XML_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

thread_local QelXmlArena* tCurrentArena = nullptr;

void* XmlMalloc(size_t size) { return tCurrentArena ? tCurrentArena->Allocate(size) : QelMalloc(size); }

void* XmlRealloc(void* block, size_t size)
{
    return tCurrentArena ? tCurrentArena->Reallocate(block, size) : QelRealloc(block, size);
}

void XmlFree(void* block)
{
    if (tCurrentArena)
        tCurrentArena->Free(block);
    else
        QelFree(block);
}

char* XmlStrDup(const char* text)
{
    if (!tCurrentArena) return QelStrDup(text);
    if (!text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(tCurrentArena->Allocate(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

// Each small block is preceded by its size, for growth; blocks are 8-byte aligned, as libxml2's
// structures need no more.
constexpr size_t kAlign = 8;
constexpr size_t kHeader = sizeof(size_t);
constexpr size_t kFirstChunk = size_t(16) << 10;
constexpr size_t kLargestChunk = size_t(4) << 20;

size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

size_t SizeOf(const void* block)
{
    const char* header = static_cast<const char*>(block) - kHeader;
    QEL_XML_UNPOISON(header, kHeader);
    size_t size;
    std::memcpy(&size, header, kHeader);
    QEL_XML_POISON(header, kHeader);
    return size;
}

} // namespace

bool QelInstallXmlMemoryHooks()
{
    // libxml2's atomic allocations (blocks without pointers) need nothing special here.
    const bool plain = xmlMemSetup(&XmlFree, &XmlMalloc, &XmlRealloc, &XmlStrDup) == 0;
    const bool gc = xmlGcMemSetup(&XmlFree, &XmlMalloc, &XmlMalloc, &XmlRealloc, &XmlStrDup) == 0;
    return plain && gc;
}

struct QelXmlArena::Chunk {
    Chunk* next;
    size_t size; // bytes after this header
};

QelXmlArena::~QelXmlArena()
{
    for (void* block : mLarge) QelFree(block);
    while (mChunks) {
        Chunk* next = mChunks->next;
        QEL_XML_UNPOISON(mChunks, sizeof(Chunk) + mChunks->size);
        QelFree(mChunks);
        mChunks = next;
    }
}

QelXmlArena::Scope::Scope(QelXmlArena& arena) : mPrevious(tCurrentArena) { tCurrentArena = &arena; }

QelXmlArena::Scope::~Scope() { tCurrentArena = mPrevious; }

void* QelXmlArena::Allocate(size_t size)
{
    if (size >= kLargeBlock) {
        void* block = QelMalloc(size);
        if (!block) return nullptr;
        mLarge.insert(block);
        return block;
    }
    const size_t need = kHeader + RoundUp(size == 0 ? 1 : size);
    if (size_t(mEnd - mNext) < need) {
        // Chunks double up to a bound: a small document takes little, a large one few chunks.
        const size_t body = mChunks ? std::min(kLargestChunk, mChunks->size * 2) : kFirstChunk;
        Chunk* chunk = static_cast<Chunk*>(QelMalloc(sizeof(Chunk) + body));
        if (!chunk) return nullptr;
        chunk->next = mChunks;
        chunk->size = body;
        mChunks = chunk;
        mNext = reinterpret_cast<char*>(chunk + 1);
        mEnd = mNext + body;
        QEL_XML_POISON(mNext, body);
    }
    char* header = mNext;
    mNext += need;
    QEL_XML_UNPOISON(header, kHeader);
    std::memcpy(header, &size, kHeader);
    QEL_XML_POISON(header, kHeader);
    QEL_XML_UNPOISON(header + kHeader, size);
    return header + kHeader;
}

bool QelXmlArena::Owns(const void* block) const
{
    const char* p = static_cast<const char*>(block);
    for (const Chunk* chunk = mChunks; chunk; chunk = chunk->next) {
        const char* begin = reinterpret_cast<const char*>(chunk + 1);
        if (p > begin && p < begin + chunk->size) return true;
    }
    return false;
}

void QelXmlArena::Free(void* block)
{
    if (!block) return;
    if (Owns(block)) {
        QEL_XML_POISON(block, SizeOf(block));
        return;
    }
    const auto large = mLarge.find(block);
    if (large != mLarge.end()) mLarge.erase(large);
    // A block from before the arena was current is an ordinary heap block.
    QelFree(block);
}

void* QelXmlArena::Reallocate(void* block, size_t size)
{
    if (!block) return Allocate(size);
    if (Owns(block)) {
        const size_t old = SizeOf(block);
        if (size > 0 && size <= old) {
            // The header keeps the room the block has.
            QEL_XML_UNPOISON(block, size);
            QEL_XML_POISON(static_cast<char*>(block) + size, old - size);
            return block;
        }
        void* grown = Allocate(size);
        if (!grown) return nullptr;
        std::memcpy(grown, block, std::min(old, size));
        QEL_XML_POISON(block, old);
        return grown;
    }
    const auto large = mLarge.find(block);
    void* grown = QelRealloc(block, size);
    if (!grown || large == mLarge.end()) return grown;
    mLarge.erase(large);
    mLarge.insert(grown);
    return grown;
}
