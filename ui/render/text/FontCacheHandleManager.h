// FontCacheHandleManager: gives every font the glyph cache draws a FontCacheHandle, the identity
// its glyphs are keyed by. A font may be destroyed on any thread: its handle then moves to the
// released list at once (its font pointer cleared), and the cache drops that font's glyphs the
// next time it purges, on the render thread.
#pragma once

#include "ui/kernel/Lock.h"
#include "ui/kernel/RefCount.h"

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {

class Font;
class FontCacheHandleManager;
class GlyphCache;

class FontCacheHandle {
public:
    FontCacheHandle* pPrev = nullptr;
    FontCacheHandle* pNext = nullptr;
    FontCacheHandleManager* pManager = nullptr;
    Font* pFont = nullptr; // null once the font is gone
};

class FontCacheHandleManager : public RefCountBase<FontCacheHandleManager, 74> {
public:
    FontCacheHandleManager(MemoryHeap* heap, GlyphCache* cache);
    ~FontCacheHandleManager() override;

    // The font's handle, made on first use (the font then holds a reference to this manager);
    // null when it cannot be allocated.
    FontCacheHandle* GetHandle(Font* font);
    // Called by a font being destroyed: drops its manager reference, exactly once.
    static void ReleaseManagerRef(Font* font);
    void ReleaseHandle(Font* font);
    // Removes the glyphs of every released font from the cache and frees their handles.
    void PurgeReleased();
    // Purges, then cuts every live font loose from this manager.
    void DetachAll();

    // The cache stops being told (it is going or being reset).
    void ForgetCache() { pCache = nullptr; }
    size_t GetLiveCount() const;
    size_t GetReleasedCount() const;

private:
    static void Unlink(FontCacheHandle* h);
    static void PushFront(FontCacheHandle& head, FontCacheHandle* h);
    // Runs under the lock.
    void PurgeLocked();

    mutable Lock HandleLock;
    FontCacheHandle Live;
    FontCacheHandle Released;
    MemoryHeap* pHeap;
    GlyphCache* pCache;
};

} // namespace Vantorium::Render
