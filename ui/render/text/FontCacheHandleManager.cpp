#include "ui/render/text/FontCacheHandleManager.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/GlyphCache.h"

#include <new>

namespace Vantorium::Render {

FontCacheHandleManager::FontCacheHandleManager(MemoryHeap* heap, GlyphCache* cache) : pHeap(heap), pCache(cache)
{
    Live.pPrev = Live.pNext = &Live;
    Released.pPrev = Released.pNext = &Released;
}

FontCacheHandleManager::~FontCacheHandleManager() { DetachAll(); }

void FontCacheHandleManager::Unlink(FontCacheHandle* h)
{
    h->pPrev->pNext = h->pNext;
    h->pNext->pPrev = h->pPrev;
    h->pPrev = h->pNext = nullptr;
}

void FontCacheHandleManager::PushFront(FontCacheHandle& head, FontCacheHandle* h)
{
    h->pPrev = &head;
    h->pNext = head.pNext;
    head.pNext->pPrev = h;
    head.pNext = h;
}

FontCacheHandle* FontCacheHandleManager::GetHandle(Font* font)
{
    if (!font) return nullptr;
    if (!font->pCacheManager.load()) {
        AddRef();
        FontCacheHandleManager* expected = nullptr;
        if (!font->pCacheManager.compare_exchange_strong(expected, this)) Release();
    }
    // A font keeps one manager at a time: a second cache (another renderer) gets no handle
    // rather than one the first manager's lists would then be changed under.
    if (font->pCacheManager.load() != this) return nullptr;
    Lock::Locker guard(&HandleLock);
    if (font->pFontCacheHandle) return font->pFontCacheHandle->pManager == this ? font->pFontCacheHandle : nullptr;
    MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
    const AllocLabel label(74);
    void* block = heap ? heap->Alloc(sizeof(FontCacheHandle), &label) : nullptr;
    if (!block) return nullptr;
    auto* h = new (block) FontCacheHandle();
    h->pManager = this;
    h->pFont = font;
    font->pFontCacheHandle = h;
    PushFront(Live, h);
    return h;
}

void FontCacheHandleManager::ReleaseManagerRef(Font* font)
{
    if (FontCacheHandleManager* manager = font->pCacheManager.exchange(nullptr)) {
        manager->ReleaseHandle(font);
        manager->Release();
    }
}

void FontCacheHandleManager::ReleaseHandle(Font* font)
{
    Lock::Locker guard(&HandleLock);
    FontCacheHandle* h = font->pFontCacheHandle;
    if (!h) return;
    Unlink(h);
    PushFront(Released, h);
    h->pFont = nullptr;
    font->pFontCacheHandle = nullptr;
}

void FontCacheHandleManager::PurgeLocked()
{
    bool removed = false;
    while (Released.pNext != &Released) {
        FontCacheHandle* h = Released.pNext;
        Unlink(h);
        if (pCache) {
            pCache->RemoveFont(h);
            removed = true;
        }
        h->~FontCacheHandle();
        GlobalHeap->Free(h);
    }
    if (removed) pCache->MergeFreeSlots();
}

void FontCacheHandleManager::PurgeReleased()
{
    Lock::Locker guard(&HandleLock);
    PurgeLocked();
}

void FontCacheHandleManager::DetachAll()
{
    Lock::Locker guard(&HandleLock);
    PurgeLocked();
    while (Live.pNext != &Live) {
        FontCacheHandle* h = Live.pNext;
        Unlink(h);
        if (Font* font = h->pFont) {
            font->pFontCacheHandle = nullptr;
            // Whoever exchanges the reference out releases it: here or in the font's destructor.
            if (FontCacheHandleManager* m = font->pCacheManager.exchange(nullptr)) m->Release();
        }
        h->~FontCacheHandle();
        GlobalHeap->Free(h);
    }
}

size_t FontCacheHandleManager::GetLiveCount() const
{
    Lock::Locker guard(&HandleLock);
    size_t n = 0;
    for (const FontCacheHandle* h = Live.pNext; h != &Live; h = h->pNext) ++n;
    return n;
}

size_t FontCacheHandleManager::GetReleasedCount() const
{
    Lock::Locker guard(&HandleLock);
    size_t n = 0;
    for (const FontCacheHandle* h = Released.pNext; h != &Released; h = h->pNext) ++n;
    return n;
}

} // namespace Vantorium::Render
