#include "ui/player/ButtonDef.h"

#include "ui/player/Stream.h"

namespace Vantorium::Wqo {

namespace {

// Skips a filter list; false when it does not fit the tag.
bool SkipFilters(Stream& in)
{
    const uint32_t count = in.ReadU8();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t id = in.ReadU8();
        uint64_t size;
        switch (id) {
        case 0: size = 23; break; // drop shadow
        case 1: size = 9; break;  // blur
        case 2: size = 15; break; // glow
        case 3: size = 27; break; // bevel
        case 4:                   // gradient glow
        case 7: size = uint64_t(in.ReadU8()) * 5 + 19; break;
        case 5: {
            const uint64_t x = in.ReadU8(), y = in.ReadU8();
            size = 8 + x * y * 4 + 5;
            break;
        }
        case 6: size = 80; break; // colour matrix
        default: return false;
        }
        if (size > in.BytesLeftInTag()) return false;
        in.SetPosition(in.Tell() + size);
    }
    return true;
}

} // namespace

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
        if (two && (flags & 0x10) && !SkipFilters(in)) return false;
        if (two && (flags & 0x20)) rec.BlendMode = in.ReadU8();
        // A record needs at least 6 bytes: one that ends at the tag end was cut.
        if (in.BytesLeftInTag() == 0) return false;
        if (!Records.PushBack(rec)) return false;
    }
}

} // namespace Vantorium::Wqo
