// GlyphSlotQueue: places raster glyphs in the glyph textures and decides which leave when space
// runs out. Textures are cut into bands of the slot height, bands into slots, slots into glyph
// rectangles by guillotine cuts. Glyphs are found by key; whole slots are evicted, least recently
// used first, skipping slots pinned by text mesh providers and slots whose GPU fence is pending
// (or waiting for it, when asked to). Render thread only.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/render/core/RecordPool.h"
#include "ui/render/text/GlyphEvictNotifier.h"
#include "ui/render/text/GlyphSlot.h"

#include <cstdint>

namespace Vantorium::Render {

// Lets the node table be searched by key.
inline bool operator==(const GlyphNode* node, const GlyphKey& key) { return node->Key == key; }

class GlyphSlotQueue {
public:
    GlyphSlotQueue();
    ~GlyphSlotQueue();
    GlyphSlotQueue(const GlyphSlotQueue&) = delete;
    GlyphSlotQueue& operator=(const GlyphSlotQueue&) = delete;

    void Reset(GlyphEvictNotifier* notifier, uint32_t firstTexture, uint32_t textureCount, uint32_t textureWidth,
               uint32_t textureHeight, uint32_t bandHeight, bool waitForFences);
    // Room for a width x height glyph under the key, or null when none can be made.
    GlyphNode* GetNode(const GlyphKey& key, uint32_t width, uint32_t height);
    GlyphNode* Find(const GlyphKey& key);
    // Null when the slot's newest pin is already the provider's.
    GlyphSlotPin* AddPin(GlyphNode* node, TextMeshProvider* provider);
    // How a provider unpins.
    void RemovePin(GlyphSlotPin* pin);
    // The slot keeps a reference to the fence, replacing the one it had.
    void SetFence(GlyphSlot* slot, FenceHandle* fence);
    void EvictTexture(uint32_t textureIndex);
    void RemoveFont(FontCacheHandle* handle);
    void MergeFreeSlots();
    void ResetPins();
    void Clear();

    uint32_t GetSlotCount() const { return SlotCount; }
    uint32_t GetOpenBandCount() const { return OpenBands; }
    uint32_t GetBandsPerTexture() const { return BandsPerTexture; }
    uint32_t GetSmallestDimension() const { return Smallest; }
    const GlyphBand* GetBand(uint32_t i) const { return i < OpenBands ? &pBands[i] : nullptr; }
    // Least recently used first; null past the end.
    GlyphSlot* GetFirstUsed() const { return UseHead.pUseNext == &UseHead ? nullptr : UseHead.pUseNext; }
    GlyphSlot* GetNextUsed(GlyphSlot* s) const { return s->pUseNext == &UseHead ? nullptr : s->pUseNext; }
    size_t GetNodeCount() const { return Nodes.GetUsedCount(); }
    size_t GetPinCount() const { return Pins.GetUsedCount(); }

private:
    struct NodeHash {
        uint64_t operator()(const GlyphNode* n) const { return n->Key.Hash(); }
        uint64_t operator()(const GlyphKey& k) const { return k.Hash(); }
    };

    void ResetState(bool notify);
    GlyphNode* InsertIntoSlot(uint32_t w, uint32_t h, GlyphSlot* slot);
    GlyphNode* InsertIntoNode(GlyphNode* node, uint32_t w, uint32_t h);
    GlyphNode* OpenSlot(uint32_t w, uint32_t h);
    GlyphSlot* NewSlot(GlyphBand* band, uint32_t x, uint32_t width);
    void SplitSlot(GlyphSlot* slot, uint32_t w);
    void SplitSlotAtRoot(GlyphSlot* slot, bool leftAligned, uint32_t w);
    GlyphNode* FindVictim(uint32_t w, uint32_t h, bool full);
    GlyphSlot* MergeWithNeighbour(GlyphSlot* slot);
    void MergeRun(GlyphSlot* first, GlyphSlot* last);
    void EvictSlot(GlyphSlot* slot);
    void RemoveSlot(GlyphSlot* slot);
    void FreeTree(GlyphNode* node);
    bool TreeHolds(const GlyphNode* node, const FontCacheHandle* handle) const;
    // False when the slot must be skipped: its fence is pending and fences are not waited for.
    bool SettleFence(GlyphSlot* slot);
    void ReleaseFence(GlyphSlot* slot);

    void UseUnlink(GlyphSlot* s);
    void UsePushOld(GlyphSlot* s);
    void UsePushNew(GlyphSlot* s);
    void ActivePush(GlyphSlot* s);
    void ActiveUnlink(GlyphSlot* s);

    uint32_t Smallest = 10;
    uint32_t FirstTexture = 0;
    uint32_t TextureCount = 0;
    uint32_t TextureWidth = 0;
    uint32_t TextureHeight = 0;
    uint32_t BandHeight = 0;
    uint32_t BandsPerTexture = 0;
    bool WaitForFences = false;
    RecordPool<GlyphSlot> Slots;
    GlyphSlot UseHead{};
    uint32_t SlotCount = 0;
    GlyphSlot ActiveHead{};
    RecordPool<GlyphNode> Nodes;
    GlyphBand* pBands = nullptr;
    uint32_t BandCapacity = 0;
    uint32_t OpenBands = 0;
    HashSet<GlyphNode*, NodeHash> Table;
    RecordPool<GlyphSlotPin> Pins;
    GlyphEvictNotifier* pNotifier = nullptr;
};

} // namespace Vantorium::Render
