#include "ui/player/ButtonDef.h"

#include "ui/player/FilterListReader.h"
#include "ui/player/Stream.h"

namespace Vantorium::Wqo {

bool ButtonDef::Read(Stream& in, uint32_t tagCode)
{
    const bool two = tagCode == 34;
    if (two) {
        Menu = (in.ReadU8() & 1) != 0;
        in.ReadU16(); // offset of the condition actions, which this player does not run
    }
    for (;;) {
        if (in.BytesLeftInTag() == 0) return !two ? true : false;
        const uint8_t flags = in.ReadU8();
        if (flags == 0) return true;
        ButtonRecord rec;
        rec.StateFlags = flags & 0x0F;
        rec.CharacterId = in.ReadU16();
        rec.Depth = in.ReadU16();
        in.ReadMatrix(&rec.Matrix);
        if (two) in.ReadCxform(&rec.ColorTransform, true);
        if (two && (flags & 0x10) && !ReadFilterList(in, &rec.Filters)) return false;
        if (two && (flags & 0x20)) rec.BlendMode = in.ReadU8();
        // A record needs at least 6 bytes: one that ends at the tag end was cut.
        if (in.BytesLeftInTag() == 0) return false;
        if (!Records.PushBack(rec)) return false;
    }
}

} // namespace Vantorium::Wqo
