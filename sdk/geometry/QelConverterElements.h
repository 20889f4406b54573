// Layer-element plumbing of the geometry converter (internal). The converter moves element values
// one item at a time without looking at their type: each item is copied as raw bytes of its
// array's own value type, so one copier serves normals, UVs, colours, materials, textures and ints.
// A pair couples an element of the geometry being built with the element it takes its values
// from; a pair list locks every array it reads or writes once for a whole run.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>
#include <cstring>

class QelLayerContainer;
class QelLayerElement;
class QelLayerElementArray;

// The array holding an element's per-component entries: the index array unless the reference
// is direct. Null without element or array.
QelLayerElementArray* QelConverterValueArray(const QelLayerElement* element);

// The array's items in its own type, locked with the flags (kQelArrayLock...), and their count;
// null (count 0) when the array is null, empty or cannot be locked. Unlock gives the lock back.
uint8_t* QelConverterLockItems(QelLayerElementArray* array, int flags, int& count);
void QelConverterUnlockItems(QelLayerElementArray* array, uint8_t*& items);

// Item index of from (count items of itemSize bytes) into to; zeros for an index outside.
inline void QelConverterCopyItem(uint8_t* to, const uint8_t* from, int64_t count, int64_t index, int itemSize)
{
    if (index >= 0 && index < count)
        std::memcpy(to, from + index * itemSize, size_t(itemSize));
    else
        std::memset(to, 0, size_t(itemSize));
}

// Empties an int array and fills it with 0, 1, ..., count - 1.
void QelConverterFillCounting(QelLayerElementArray* indices, int count);

// A layer slot: an element type 1..13, or a texture channel 14..30 with uv picking the UV slot.
struct QelConverterSlot {
    int type;
    bool uv;
};

// The elements that follow polygons through triangulation: normals, binormals, tangents,
// materials, polygon groups, vertex colours, smoothing, and each channel's texture and UV element.
extern const QelConverterSlot kQelTriangulationSlots[];
extern const int kQelTriangulationSlotCount;

struct QelConverterElementPair {
    QelLayerElement* target = nullptr;
    QelLayerElement* source = nullptr;
    int mapping = 0; // the target's mapping mode
    QelLayerElementArray* targetArray = nullptr;
    QelLayerElementArray* sourceArray = nullptr;
    uint8_t* targetItems = nullptr;
    uint8_t* sourceItems = nullptr;
    int targetCount = 0;
    int sourceCount = 0;
    int itemSize = 0;

    // Item si of the source into item ti of the target; zeros for a source index outside the
    // source array, nothing for a target index outside the target array.
    void Copy(int64_t ti, int64_t si) const
    {
        if (ti >= 0 && ti < targetCount) QelConverterCopyItem(targetItems + ti * itemSize, sourceItems, sourceCount, si, itemSize);
    }
};

// Pairs of the same slot at the same layer index of two containers, with their value arrays
// locked (target for writing, source for reading) until Release or destruction.
struct QelConverterElementPairs {
    QelArray<QelConverterElementPair> items;
    bool anyByPolygonVertex = false;

    QelConverterElementPairs() = default;
    QelConverterElementPairs(const QelConverterElementPairs&) = delete;
    QelConverterElementPairs& operator=(const QelConverterElementPairs&) = delete;
    ~QelConverterElementPairs() { Release(); }

    // Pairs whose elements exist on both sides, whose value arrays have the same item size and
    // whose target is mapped by polygon vertex or by polygon. Arrays that cannot be locked (empty
    // ones included) take part with no items.
    void Collect(QelLayerContainer& target, QelLayerContainer& source, const QelConverterSlot* slots, int slotCount);
    void Release();
};
