#include "ui/render/text/GlyphSlotQueue.h"

#include "ui/render/core/RenderSync.h"

#include <algorithm>
#include <new>

namespace Vantorium::Render {

namespace {
constexpr uint32_t MaxFailures = 16;
constexpr uint32_t FenceType = 0;
} // namespace

GlyphSlotQueue::GlyphSlotQueue()
{
    UseHead.pUsePrev = UseHead.pUseNext = &UseHead;
    ActiveHead.pActivePrev = ActiveHead.pActiveNext = &ActiveHead;
}

GlyphSlotQueue::~GlyphSlotQueue()
{
    ResetState(false);
    if (pBands) GlobalHeap->Free(pBands);
}

void GlyphSlotQueue::UseUnlink(GlyphSlot* s)
{
    s->pUsePrev->pUseNext = s->pUseNext;
    s->pUseNext->pUsePrev = s->pUsePrev;
}

void GlyphSlotQueue::UsePushOld(GlyphSlot* s)
{
    s->pUsePrev = &UseHead;
    s->pUseNext = UseHead.pUseNext;
    UseHead.pUseNext->pUsePrev = s;
    UseHead.pUseNext = s;
}

void GlyphSlotQueue::UsePushNew(GlyphSlot* s)
{
    s->pUseNext = &UseHead;
    s->pUsePrev = UseHead.pUsePrev;
    UseHead.pUsePrev->pUseNext = s;
    UseHead.pUsePrev = s;
}

void GlyphSlotQueue::ActivePush(GlyphSlot* s)
{
    s->pActivePrev = &ActiveHead;
    s->pActiveNext = ActiveHead.pActiveNext;
    ActiveHead.pActiveNext->pActivePrev = s;
    ActiveHead.pActiveNext = s;
    s->Flags &= uint16_t(~GlyphSlot::InactiveBit);
}

void GlyphSlotQueue::ActiveUnlink(GlyphSlot* s)
{
    s->pActivePrev->pActiveNext = s->pActiveNext;
    s->pActiveNext->pActivePrev = s->pActivePrev;
    s->Flags |= GlyphSlot::InactiveBit;
}

void GlyphSlotQueue::ResetState(bool notify)
{
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead; s = s->pUseNext) {
        // A provider unpins when told; a pin it leaves behind is dropped here all the same.
        while (GlyphSlotPin* pin = s->pPins) {
            if (notify && pNotifier) pNotifier->NotifyEvict(pin->pProvider);
            if (s->pPins == pin) RemovePin(pin);
        }
        ReleaseFence(s);
    }
    Table.Clear();
    UseHead.pUsePrev = UseHead.pUseNext = &UseHead;
    ActiveHead.pActivePrev = ActiveHead.pActiveNext = &ActiveHead;
    for (uint32_t i = 0; i < OpenBands; ++i) pBands[i].pFirst = pBands[i].pLast = nullptr;
    Slots.FreeChunks();
    Nodes.FreeChunks();
    Pins.FreeChunks();
    SlotCount = 0;
    OpenBands = 0;
}

void GlyphSlotQueue::Clear() { ResetState(true); }

void GlyphSlotQueue::Reset(GlyphEvictNotifier* notifier, uint32_t firstTexture, uint32_t textureCount,
                           uint32_t textureWidth, uint32_t textureHeight, uint32_t bandHeight, bool waitForFences)
{
    ResetState(true);
    pNotifier = notifier;
    FirstTexture = firstTexture;
    TextureCount = textureCount;
    TextureWidth = textureWidth;
    TextureHeight = textureHeight;
    BandHeight = bandHeight;
    WaitForFences = waitForFences;
    BandsPerTexture = bandHeight ? textureHeight / bandHeight : 0;
    // Band fields and texture indices are 16 and 15 bits wide: larger sizes give no bands.
    const uint64_t lastTexture = uint64_t(firstTexture) + textureCount;
    const uint64_t capacity = uint64_t(textureCount) * BandsPerTexture;
    if (textureWidth > 0xffff || textureHeight > 0xffff || lastTexture > 0x8000 || capacity > 0x100000) {
        BandsPerTexture = 0;
    }
    const uint32_t want = uint32_t(uint64_t(textureCount) * BandsPerTexture);
    if (want > BandCapacity) {
        if (pBands) GlobalHeap->Free(pBands);
        const AllocLabel label(2);
        pBands = GlobalHeap ? static_cast<GlyphBand*>(GlobalHeap->Alloc(sizeof(GlyphBand) * want, &label)) : nullptr;
        BandCapacity = pBands ? want : 0;
    }
    if (want > BandCapacity) BandsPerTexture = 0;
}

GlyphNode* GlyphSlotQueue::GetNode(const GlyphKey& key, uint32_t width, uint32_t height)
{
    if (!key.pHandle || width == 0 || height == 0 || width > 0xffff || height > 0xffff) return nullptr;
    Smallest = std::min({Smallest, width, height});
    GlyphNode* node = nullptr;
    for (GlyphSlot* s = ActiveHead.pActiveNext; !node && s != &ActiveHead;) {
        GlyphSlot* next = s->pActiveNext;
        node = InsertIntoSlot(width, height, s);
        s = next;
    }
    if (!node) node = OpenSlot(width, height);
    if (!node) {
        if (pNotifier) pNotifier->BeforeEvict(width, height);
        node = FindVictim(width, height, false);
    }
    if (!node) {
        if (pNotifier) pNotifier->FreeIdle();
        node = FindVictim(width, height, true);
    }
    if (!node) return nullptr;
    node->Key = key;
    node->OriginX = node->OriginY = 0;
    node->Scale = 1.0f;
    UseUnlink(node->pSlot);
    UsePushNew(node->pSlot);
    // An equal key already entered stays the one found.
    if (!Table.Find(key)) Table.Add(node);
    return node;
}

GlyphNode* GlyphSlotQueue::Find(const GlyphKey& key)
{
    GlyphNode** found = Table.Find(key);
    if (!found) return nullptr;
    GlyphNode* node = *found;
    UseUnlink(node->pSlot);
    UsePushNew(node->pSlot);
    return node;
}

GlyphSlotPin* GlyphSlotQueue::AddPin(GlyphNode* node, TextMeshProvider* provider)
{
    GlyphSlot* slot = node->pSlot;
    if (slot->pPins && slot->pPins->pProvider == provider) return nullptr;
    GlyphSlotPin* pin = Pins.Take();
    if (!pin) return nullptr;
    *pin = {nullptr, slot->pPins, provider, slot};
    if (slot->pPins) slot->pPins->pPrev = pin;
    slot->pPins = pin;
    return pin;
}

void GlyphSlotQueue::RemovePin(GlyphSlotPin* pin)
{
    if (pin->pPrev) pin->pPrev->pNext = pin->pNext;
    else pin->pSlot->pPins = pin->pNext;
    if (pin->pNext) pin->pNext->pPrev = pin->pPrev;
    Pins.Give(pin);
}

void GlyphSlotQueue::SetFence(GlyphSlot* slot, FenceHandle* fence)
{
    if (fence) fence->AddRef();
    ReleaseFence(slot);
    slot->pFence = fence;
}

void GlyphSlotQueue::ReleaseFence(GlyphSlot* slot)
{
    if (slot->pFence) slot->pFence->Release();
    slot->pFence = nullptr;
}

bool GlyphSlotQueue::SettleFence(GlyphSlot* slot)
{
    if (!slot->pFence) return true;
    if (WaitForFences) slot->pFence->Wait(FenceType);
    else if (slot->pFence->IsPending(FenceType)) return false;
    ReleaseFence(slot);
    return true;
}

GlyphSlot* GlyphSlotQueue::NewSlot(GlyphBand* band, uint32_t x, uint32_t width)
{
    GlyphSlot* slot = Slots.Take();
    GlyphNode* root = slot ? Nodes.Take() : nullptr;
    if (!root) {
        if (slot) Slots.Give(slot);
        return nullptr;
    }
    *root = {GlyphKey{}, slot, nullptr, nullptr, uint16_t(x), band->TopY, uint16_t(width), band->Height, 0, 0, 1.0f};
    *slot = {};
    slot->pRoot = root;
    slot->pBand = band;
    slot->Flags = band->TextureIndex;
    slot->X = uint16_t(x);
    slot->Width = uint16_t(width);
    ++SlotCount;
    return slot;
}

GlyphNode* GlyphSlotQueue::InsertIntoSlot(uint32_t w, uint32_t h, GlyphSlot* slot)
{
    GlyphNode* root = slot->pRoot;
    if (root->IsFree() && 2 * w < slot->Width) {
        if (!root->pChildA && !root->pChildB) {
            SplitSlot(slot, w);
        } else if (root->pChildA && !root->pChildB && root->Height == slot->pBand->Height && w < root->Width) {
            const bool left = root->X == slot->X;
            const bool right = root->X + root->Width == slot->X + slot->Width;
            if (left != right) SplitSlotAtRoot(slot, left, w);
        }
    }
    GlyphNode* node = InsertIntoNode(slot->pRoot, w, h);
    if (!node) {
        if (++slot->FailCount > MaxFailures && slot->IsActive()) ActiveUnlink(slot);
    } else if (slot->FailCount) {
        --slot->FailCount;
    }
    return node;
}

GlyphNode* GlyphSlotQueue::InsertIntoNode(GlyphNode* node, uint32_t w, uint32_t h)
{
    if (!node->IsFree()) {
        GlyphNode* found = node->pChildA ? InsertIntoNode(node->pChildA, w, h) : nullptr;
        if (!found && node->pChildB) found = InsertIntoNode(node->pChildB, w, h);
        return found;
    }
    if (node->Width < w || node->Height < h) return nullptr;
    const uint32_t dw = node->Width - w, dh = node->Height - h;
    if (dw >= Smallest || dh >= Smallest) {
        GlyphNode* a = Nodes.Take();
        GlyphNode* b = a && (dh < dw ? dh : dw) >= Smallest ? Nodes.Take() : nullptr;
        if (!a) return nullptr;
        // The copy keeps whatever children the node had (a merged root's older tree), so nothing
        // already placed is lost.
        *a = *node;
        node->pChildA = a;
        node->pChildB = b;
        if (dh < dw) {
            a->X = uint16_t(node->X + w);
            a->Width = uint16_t(dw);
            if (b) *b = {GlyphKey{}, node->pSlot, nullptr, nullptr, node->X, uint16_t(node->Y + h), uint16_t(w),
                         uint16_t(dh), 0, 0, 1.0f};
        } else {
            a->Y = uint16_t(node->Y + h);
            a->Height = uint16_t(dh);
            if (b) *b = {GlyphKey{}, node->pSlot, nullptr, nullptr, uint16_t(node->X + w), node->Y, uint16_t(dw),
                         uint16_t(h), 0, 0, 1.0f};
        }
    }
    node->Width = uint16_t(w);
    node->Height = uint16_t(h);
    return node;
}

GlyphNode* GlyphSlotQueue::OpenSlot(uint32_t w, uint32_t h)
{
    if ((OpenBands == 0 || pBands[OpenBands - 1].FreeWidth < w) && OpenBands < TextureCount * BandsPerTexture) {
        const uint32_t n = OpenBands++;
        const uint32_t row = n % BandsPerTexture;
        GlyphBand& band = pBands[n];
        band.TextureIndex = uint16_t(FirstTexture + n / BandsPerTexture);
        band.TopY = uint16_t(BandHeight * row);
        band.Height = uint16_t(row + 1 == BandsPerTexture ? TextureHeight - band.TopY : BandHeight);
        band.FreeWidth = uint16_t(TextureWidth);
        band.pFirst = band.pLast = nullptr;
    }
    if (OpenBands == 0) return nullptr;
    GlyphBand* band = &pBands[OpenBands - 1];
    if (band->FreeWidth < w || band->Height < h) return nullptr;
    const uint32_t width = band->FreeWidth - w < w ? band->FreeWidth : w;
    GlyphSlot* slot = NewSlot(band, TextureWidth - band->FreeWidth, width);
    if (!slot) return nullptr;
    band->FreeWidth = uint16_t(band->FreeWidth - width);
    UsePushNew(slot);
    slot->pBandPrev = band->pLast;
    if (band->pLast) band->pLast->pBandNext = slot;
    else band->pFirst = slot;
    band->pLast = slot;
    ActivePush(slot);
    return InsertIntoSlot(w, h, slot);
}

void GlyphSlotQueue::SplitSlot(GlyphSlot* slot, uint32_t w)
{
    GlyphSlot* right = NewSlot(slot->pBand, slot->X + w, slot->Width - w);
    if (!right) return;
    GlyphBand* band = slot->pBand;
    right->pBandPrev = slot;
    right->pBandNext = slot->pBandNext;
    if (slot->pBandNext) slot->pBandNext->pBandPrev = right;
    else band->pLast = right;
    slot->pBandNext = right;
    slot->Width = uint16_t(w);
    slot->pRoot->Width = uint16_t(w);
    UsePushOld(right);
    ActivePush(right);
}

void GlyphSlotQueue::SplitSlotAtRoot(GlyphSlot* slot, bool leftAligned, uint32_t w)
{
    GlyphNode* root = slot->pRoot;
    const uint32_t d = root->Width - w;
    GlyphBand* band = slot->pBand;
    GlyphSlot* added = NewSlot(band, leftAligned ? root->X : root->X + w, d);
    if (!added) return;
    if (leftAligned) {
        added->pBandNext = slot;
        added->pBandPrev = slot->pBandPrev;
        if (slot->pBandPrev) slot->pBandPrev->pBandNext = added;
        else band->pFirst = added;
        slot->pBandPrev = added;
        slot->X = uint16_t(slot->X + d);
        root->X = uint16_t(root->X + d);
    } else {
        added->pBandPrev = slot;
        added->pBandNext = slot->pBandNext;
        if (slot->pBandNext) slot->pBandNext->pBandPrev = added;
        else band->pLast = added;
        slot->pBandNext = added;
    }
    root->Width = uint16_t(w);
    slot->Width = uint16_t(slot->Width - d);
    UsePushOld(added);
    ActivePush(added);
}

GlyphNode* GlyphSlotQueue::FindVictim(uint32_t w, uint32_t h, bool full)
{
    const uint32_t limit = (full ? SlotCount : SlotCount / 2) + 1;
    uint32_t examined = 0;
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead && examined < limit;) {
        GlyphSlot* next = s->pUseNext;
        ++examined;
        if (s->HasPins() || !SettleFence(s)) {
            s = next;
            continue;
        }
        if (s->Width >= w) {
            EvictSlot(s);
            return InsertIntoSlot(w, h, s);
        }
        GlyphSlot* merged = MergeWithNeighbour(s);
        if (!merged) {
            s = next;
            continue;
        }
        if (merged->pRoot->Width < w) break;
        return InsertIntoSlot(w, h, merged);
    }

    // Runs of neighbouring slots that together are wide enough.
    uint32_t rank = 0;
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead; s = s->pUseNext) s->UseRank = rank++;
    const uint32_t count = rank;
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead; s = s->pUseNext) {
        uint32_t sum = 0;
        for (GlyphSlot* t = s; t; t = t->pBandNext) {
            if (t->HasPins() || !SettleFence(t)) break;
            if (!full && t != s && t->UseRank > count - 1 - t->UseRank) break;
            if (t->Width >= w) {
                EvictSlot(t);
                return InsertIntoSlot(w, h, t);
            }
            sum += t->Width;
            GlyphBand* band = t->pBand;
            if (t == band->pLast && sum < w && sum + band->FreeWidth >= w) {
                sum += band->FreeWidth;
                t->Width = uint16_t(t->Width + band->FreeWidth);
                band->FreeWidth = 0;
            }
            if (sum >= w) {
                MergeRun(s, t);
                return InsertIntoSlot(w, h, s);
            }
        }
    }
    return nullptr;
}

GlyphSlot* GlyphSlotQueue::MergeWithNeighbour(GlyphSlot* slot)
{
    GlyphSlot* nb = slot->pBandNext ? slot->pBandNext : slot->pBandPrev;
    if (!nb || slot->Width < nb->Width) return nullptr;
    EvictSlot(slot);
    GlyphNode* removedRoot = slot->pRoot;
    const uint32_t rx = slot->X, rw = slot->Width;
    slot->pRoot = nullptr;
    RemoveSlot(slot);
    GlyphNode* root = nb->pRoot;
    const bool adjacent = root->X + root->Width == rx || rx + rw == root->X;
    if (root->IsFree() && !root->pChildB && root->Height == nb->pBand->Height && adjacent) {
        root->X = uint16_t(std::min<uint32_t>(root->X, rx));
        root->Width = uint16_t(root->Width + rw);
        Nodes.Give(removedRoot);
    } else {
        removedRoot->pSlot = nb;
        removedRoot->pChildA = root;
        nb->pRoot = removedRoot;
    }
    nb->X = uint16_t(std::min<uint32_t>(nb->X, rx));
    nb->Width = uint16_t(nb->Width + rw);
    if (!nb->IsActive()) {
        ActivePush(nb);
        nb->FailCount = 0;
    }
    return nb;
}

void GlyphSlotQueue::MergeRun(GlyphSlot* first, GlyphSlot* last)
{
    EvictSlot(first);
    uint32_t end = first->X + first->Width;
    for (GlyphSlot* t = first == last ? nullptr : first->pBandNext; t;) {
        GlyphSlot* next = t->pBandNext;
        const bool wasLast = t == last;
        EvictSlot(t);
        end = t->X + t->Width;
        RemoveSlot(t);
        if (wasLast) break;
        t = next;
    }
    // The run's whole span, free width taken at the band's end included.
    first->Width = uint16_t(end - first->X);
    first->pRoot->Width = first->Width;
    UseUnlink(first);
    UsePushOld(first);
}

void GlyphSlotQueue::RemoveSlot(GlyphSlot* slot)
{
    UseUnlink(slot);
    if (slot->IsActive()) ActiveUnlink(slot);
    GlyphBand* band = slot->pBand;
    if (slot->pBandPrev) slot->pBandPrev->pBandNext = slot->pBandNext;
    else band->pFirst = slot->pBandNext;
    if (slot->pBandNext) slot->pBandNext->pBandPrev = slot->pBandPrev;
    else band->pLast = slot->pBandPrev;
    if (slot->pRoot) Nodes.Give(slot->pRoot);
    ReleaseFence(slot);
    --SlotCount;
    Slots.Give(slot);
}

void GlyphSlotQueue::FreeTree(GlyphNode* node)
{
    if (!node) return;
    FreeTree(node->pChildA);
    FreeTree(node->pChildB);
    if (!node->IsFree()) Table.Remove(node);
    Nodes.Give(node);
}

bool GlyphSlotQueue::TreeHolds(const GlyphNode* node, const FontCacheHandle* handle) const
{
    if (!node) return false;
    return node->Key.pHandle == handle || TreeHolds(node->pChildA, handle) || TreeHolds(node->pChildB, handle);
}

void GlyphSlotQueue::EvictSlot(GlyphSlot* slot)
{
    if (!slot->HasPins() && slot->pFence) {
        slot->pFence->Wait(FenceType);
        ReleaseFence(slot);
    }
    GlyphNode* root = slot->pRoot;
    FreeTree(root->pChildA);
    FreeTree(root->pChildB);
    root->pChildA = root->pChildB = nullptr;
    while (GlyphSlotPin* pin = slot->pPins) {
        if (pNotifier) pNotifier->NotifyEvict(pin->pProvider);
        // A provider that did not unpin loses the pin anyway: the loop must end.
        if (slot->pPins == pin) RemovePin(pin);
    }
    if (!root->IsFree()) Table.Remove(root);
    GlyphBand* band = slot->pBand;
    if (slot == band->pLast && band->FreeWidth) {
        slot->Width = uint16_t(slot->Width + band->FreeWidth);
        band->FreeWidth = 0;
    }
    *root = {GlyphKey{}, slot, nullptr, nullptr, slot->X, band->TopY, slot->Width, band->Height, 0, 0, 1.0f};
    slot->FailCount = 0;
    ReleaseFence(slot);
    if (!slot->IsActive()) ActivePush(slot);
}

void GlyphSlotQueue::MergeFreeSlots()
{
    for (uint32_t i = 0; i < OpenBands; ++i) {
        GlyphSlot* s = pBands[i].pFirst;
        while (s && s->pBandNext) {
            GlyphSlot* r = s->pBandNext;
            const GlyphNode *a = s->pRoot, *b = r->pRoot;
            if (a->pChildA || a->pChildB || b->pChildA || b->pChildB) {
                s = r;
                continue;
            }
            EvictSlot(s);
            EvictSlot(r);
            s->Width = uint16_t(s->Width + r->Width);
            RemoveSlot(r);
            s->pRoot->Width = s->Width;
            UseUnlink(s);
            UsePushOld(s);
        }
    }
}

void GlyphSlotQueue::EvictTexture(uint32_t textureIndex)
{
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead;) {
        GlyphSlot* next = s->pUseNext;
        if (s->GetTextureIndex() == textureIndex) {
            EvictSlot(s);
            UseUnlink(s);
            UsePushOld(s);
        }
        s = next;
    }
    MergeFreeSlots();
}

void GlyphSlotQueue::RemoveFont(FontCacheHandle* handle)
{
    if (!handle) return;
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead;) {
        GlyphSlot* next = s->pUseNext;
        if (TreeHolds(s->pRoot, handle)) {
            EvictSlot(s);
            UseUnlink(s);
            UsePushOld(s);
        }
        s = next;
    }
}

void GlyphSlotQueue::ResetPins()
{
    for (GlyphSlot* s = UseHead.pUseNext; s != &UseHead; s = s->pUseNext) {
        s->PinCount = 0;
        if (s->pFence) s->pFence->Wait(FenceType);
        ReleaseFence(s);
    }
}

} // namespace Vantorium::Render
