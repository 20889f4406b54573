#include "ui/player/PlaceObjectTag.h"

#include "ui/player/FilterListReader.h"
#include "ui/player/Stream.h"

namespace Vantorium::Wqo {

bool PlaceObjectTag::Read(Stream& in, uint32_t code)
{
    *this = PlaceObjectTag();
    TagCode = code;
    switch (code) {
    case 4: // PlaceObject: id, depth, matrix, and a colour transform when bytes are left
        if (in.BytesLeftInTag() < 5) return false;
        Flags = Has_Character | Has_Matrix;
        CharacterId = in.ReadU16();
        Depth = in.ReadU16();
        in.ReadMatrix(&Matrix);
        if (in.BytesLeftInTag() > 0) {
            Flags |= Has_Cxform;
            in.ReadCxform(&ColorTransform, false);
        }
        return true;
    case 5:
        if (in.BytesLeftInTag() < 4) return false;
        Flags = Remove | Has_Character;
        CharacterId = in.ReadU16();
        Depth = in.ReadU16();
        return true;
    case 28:
        if (in.BytesLeftInTag() < 2) return false;
        Flags = Remove;
        Depth = in.ReadU16();
        return true;
    case 26:
    case 70: break;
    default: return false;
    }
    const bool three = code == 70;
    if (in.BytesLeftInTag() < (three ? 4u : 3u)) return false;
    const uint32_t f1 = in.ReadU8();
    const uint32_t f2 = three ? in.ReadU8() : 0;
    // The low byte's flags are those of this class; the second byte maps onto the higher ones.
    Flags = f1;
    if (f2 & 0x01) Flags |= Has_Filters;
    if (f2 & 0x02) Flags |= Has_BlendMode;
    if (f2 & 0x04) Flags |= Has_CacheAsBitmap;
    if (f2 & 0x08) Flags |= Has_ClassName;
    if (f2 & 0x20) Flags |= Has_Visible;
    if (f2 & 0x40) Flags |= Has_BackgroundColor;
    Depth = in.ReadU16();
    const bool hasImage = (f2 & 0x10) != 0;
    // Every field that is announced must start inside the tag.
    const auto need = [&](bool present) { return !present || in.BytesLeftInTag() > 0; };
    if ((Flags & Has_ClassName) || (hasImage && (Flags & Has_Character))) {
        if (!need(true)) return false;
        Flags |= Has_ClassName;
        in.ReadString(&ClassName);
    }
    if (!need(Flags & Has_Character)) return false;
    if (Flags & Has_Character) CharacterId = in.ReadU16();
    if (!need(Flags & Has_Matrix)) return false;
    if (Flags & Has_Matrix) in.ReadMatrix(&Matrix);
    if (!need(Flags & Has_Cxform)) return false;
    if (Flags & Has_Cxform) in.ReadCxform(&ColorTransform, true);
    if (!need(Flags & Has_Ratio)) return false;
    if (Flags & Has_Ratio) Ratio = in.ReadU16();
    if (!need(Flags & Has_Name)) return false;
    if (Flags & Has_Name) in.ReadString(&Name);
    if (!need(Flags & Has_ClipDepth)) return false;
    if (Flags & Has_ClipDepth) ClipDepth = in.ReadU16();
    if ((Flags & Has_Filters) && !ReadFilterList(in, &Filters)) return false;
    if (!need(Flags & Has_BlendMode)) return false;
    if (Flags & Has_BlendMode) BlendMode = in.ReadU8();
    if (!need(Flags & Has_CacheAsBitmap)) return false;
    if (Flags & Has_CacheAsBitmap) CacheAsBitmap = in.ReadU8();
    if (!need(Flags & Has_Visible)) return false;
    if (Flags & Has_Visible) Visible = in.ReadU8();
    if (Flags & Has_BackgroundColor) {
        if (in.BytesLeftInTag() < 4) return false;
        BackgroundColor = in.ReadRgba();
    }
    return true;
}

} // namespace Vantorium::Wqo
