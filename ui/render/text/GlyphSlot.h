// GlyphSlot and its records: a slot is a column of one band of a glyph texture, cut into glyph
// rectangles by a binary tree of nodes, and the unit the slot queue evicts. Pins record which text
// mesh providers draw from a slot; the fence is the newest GPU frame that read it.
#pragma once

#include "ui/render/text/GlyphKey.h"

#include <cstdint>

namespace Vantorium::Render {

class FenceHandle;
class TextMeshProvider;
struct GlyphSlot;

struct GlyphNode {
    GlyphKey Key; // a null handle marks a free node
    GlyphSlot* pSlot;
    GlyphNode* pChildA;
    GlyphNode* pChildB;
    uint16_t X, Y, Width, Height; // texture pixels
    int16_t OriginX, OriginY;     // 1/16 pixel, top-left pixel relative to the glyph origin
    float Scale;                  // raster pixels per texture pixel

    bool IsFree() const { return Key.pHandle == nullptr; }
};

struct GlyphSlotPin {
    GlyphSlotPin* pPrev;
    GlyphSlotPin* pNext;
    TextMeshProvider* pProvider;
    GlyphSlot* pSlot;
};

struct GlyphBand {
    uint16_t TextureIndex, TopY, Height, FreeWidth;
    GlyphSlot* pFirst; // slots in x order
    GlyphSlot* pLast;
};

struct GlyphSlot {
    static constexpr uint16_t InactiveBit = 0x8000;

    GlyphSlot* pUsePrev;
    GlyphSlot* pUseNext;
    GlyphNode* pRoot;
    GlyphSlot* pBandPrev;
    GlyphSlot* pBandNext;
    GlyphSlot* pActivePrev;
    GlyphSlot* pActiveNext;
    GlyphBand* pBand;
    uint16_t Flags; // texture index in the low 15 bits, InactiveBit while off the active list
    uint16_t X, Width, FailCount;
    uint32_t PinCount;
    GlyphSlotPin* pPins; // newest first
    FenceHandle* pFence;
    uint32_t UseRank; // scratch for the victim search

    uint16_t GetTextureIndex() const { return Flags & 0x7fff; }
    bool IsActive() const { return !(Flags & InactiveBit); }
    bool HasPins() const { return PinCount != 0 || pPins; }
};

} // namespace Vantorium::Render
