// DisplayListTagData: a place or remove tag kept as an object of its own, its data bytes inline
// after it, made in the movie data's load-time memory. This player's frames keep their tags as
// positions in the movie's bytes (PlaceObjectTag reads them there when a frame plays); these
// objects are what the script support's tag allocation operations hand to a loader that keeps
// tag objects instead.
#pragma once

#include "ui/player/MovieDataDef.h"

#include <cstdint>

namespace Vantorium::Wqo {

class PlaceObjectTag;

class DisplayListTagData {
public:
    uint32_t GetTagCode() const { return TagCode; }
    uint32_t GetDataLength() const { return DataLength; }
    uint8_t* GetData() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(this + 1); }

    // The tag's fields read from its bytes; false when they break off before the fields end.
    bool Read(PlaceObjectTag* out) const;

    // A tag of the code with room for length data bytes (the header plus the data, rounded up to
    // a multiple of 8), zero-filled; null when the load data has no memory for it.
    static DisplayListTagData* Make(MovieDataDef::LoadTaskData* data, uint32_t tagCode, uint32_t length);

private:
    DisplayListTagData(uint32_t tagCode, uint32_t length) : TagCode(tagCode), DataLength(length) {}

    uint32_t TagCode;
    uint32_t DataLength;
};

static_assert(sizeof(DisplayListTagData) % 8 == 0, "the data follows the header on an 8-byte boundary");

} // namespace Vantorium::Wqo
