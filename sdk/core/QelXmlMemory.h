// Routes libxml2's allocations through the SDK's handler table: plain and atomic allocation go to
// QelMalloc, growth to QelRealloc, release to QelFree and string copies to QelStrDup.
// Call it once, after the host installed its handlers and before libxml2 allocates anything.
#pragma once

#include <cstddef>
#include <unordered_set>

// False when libxml2 refused the hooks.
bool QelInstallXmlMemoryHooks();

// A region that libxml2's small blocks come from while it is current on a thread: a large tree
// parsed under it is hundreds of thousands of blocks, and they are let go together when the arena
// is destroyed instead of one by one. Its chunks and its large blocks (big texts, input buffers)
// come from QelMalloc. libxml2's free of one of its blocks does nothing; its large blocks still
// held are freed with it. Nothing made under it may be freed or grown once it is no longer
// current (the tree is read only), nor outlive it.
class QelXmlArena {
public:
    // Blocks of this size or more are heap blocks, so that growing texts and buffers give back
    // what they leave.
    static constexpr size_t kLargeBlock = 4096;

    QelXmlArena() = default;
    ~QelXmlArena();
    QelXmlArena(const QelXmlArena&) = delete;
    QelXmlArena& operator=(const QelXmlArena&) = delete;

    // Makes the arena current on the calling thread for the scope's life.
    class Scope {
    public:
        explicit Scope(QelXmlArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QelXmlArena* mPrevious;
    };

    void* Allocate(size_t size);
    void* Reallocate(void* block, size_t size);
    void Free(void* block);
    // True when the block is one of the arena's small blocks.
    bool Owns(const void* block) const;

private:
    struct Chunk;
    Chunk* mChunks = nullptr; // the newest first
    char* mNext = nullptr;
    char* mEnd = nullptr;
    std::unordered_set<void*> mLarge;
};
