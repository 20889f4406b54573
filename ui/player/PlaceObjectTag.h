// PlaceObjectTag: one display-list tag of a frame read into its fields: PlaceObject (4),
// PlaceObject2 (26), PlaceObject3 (70), RemoveObject (5) and RemoveObject2 (28). Frames keep these
// tags as positions in the movie's bytes; the timeline reads them with this when it plays.
// Filter lists are read into render filters; the clip actions of the older script engine are
// passed over.
#pragma once

#include "ui/kernel/String.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/image/FilterSet.h"

#include <cstdint>

namespace Vantorium::Wqo {

class Stream;

class PlaceObjectTag {
public:
    enum Flags : uint32_t {
        Has_Move = 0x1, // the object at the depth is changed, not placed anew
        Has_Character = 0x2,
        Has_Matrix = 0x4,
        Has_Cxform = 0x8,
        Has_Ratio = 0x10,
        Has_Name = 0x20,
        Has_ClipDepth = 0x40,
        Has_ClipActions = 0x80,
        Has_Filters = 0x100,
        Has_BlendMode = 0x200,
        Has_CacheAsBitmap = 0x400,
        Has_ClassName = 0x800,
        Has_Visible = 0x2000,
        Has_BackgroundColor = 0x4000,
        Remove = 0x8000, // a RemoveObject tag
    };

    // Reads the tag's data from the stream's position to its tag end. False when the data breaks
    // off before its fields end or a filter list cannot be read.
    bool Read(Stream& in, uint32_t tagCode);

    uint32_t TagCode = 0;
    uint32_t Flags = 0;
    uint32_t Depth = 0;
    uint32_t CharacterId = 0;
    Render::Matrix2x4 Matrix;
    Render::Cxform ColorTransform;
    uint32_t Ratio = 0;
    String Name;
    String ClassName;
    uint32_t ClipDepth = 0;
    Ptr<Render::FilterSet> Filters; // with Has_Filters: null for a list that draws nothing
    uint8_t BlendMode = 0;
    uint8_t CacheAsBitmap = 0;
    uint8_t Visible = 1;
    uint32_t BackgroundColor = 0;
};

} // namespace Vantorium::Wqo
