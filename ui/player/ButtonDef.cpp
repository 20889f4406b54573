#include "ui/player/ButtonDef.h"

#include "ui/player/FilterListReader.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/MorphShapeObject.h"
#include "ui/player/ShapeObject.h"
#include "ui/player/Sprite.h"
#include "ui/player/Stream.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace Vantorium::Wqo {

namespace {

// What a record costs a movie: the record, and in each of its states a child with its render node
// (sized for the largest kind a record usually names).
uint64_t RecordBytes(uint8_t stateFlags)
{
    static const uint64_t child =
        std::max({sizeof(Sprite), sizeof(ShapeObject), sizeof(MorphShapeObject)}) +
        std::max(DisplayObjectBase::ContainerNodeBytes(), DisplayObjectBase::ShapeNodeBytes());
    return sizeof(ButtonDef::ButtonRecord) + uint64_t(std::popcount(unsigned(stateFlags & 0x0F))) * child;
}

} // namespace

ButtonDef::ReadStatus ButtonDef::Read(Stream& in, uint32_t tagCode, LoadProcess* load)
{
    const bool two = tagCode == 34;
    if (two) {
        Menu = (in.ReadU8() & 1) != 0;
        in.ReadU16(); // offset of the condition actions, which this player does not run
    }
    // In depth order (file order among equal depths), each state's children are made by
    // appending: records given back to front would cost a walk of the state per record.
    const auto sorted = [this](bool ok) {
        if (Records.GetSize() > 1)
            std::stable_sort(&Records[0], &Records[0] + Records.GetSize(),
                             [](const ButtonRecord& a, const ButtonRecord& b) { return a.Depth < b.Depth; });
        return ok ? ReadStatus::Ok : ReadStatus::Corrupt;
    };
    for (;;) {
        if (in.BytesLeftInTag() == 0) return sorted(!two);
        const uint8_t flags = in.ReadU8();
        if (flags == 0) return sorted(true);
        ButtonRecord rec;
        rec.StateFlags = flags & 0x0F;
        rec.CharacterId = in.ReadU16();
        rec.Depth = in.ReadU16();
        in.ReadMatrix(&rec.Matrix);
        if (two) in.ReadCxform(&rec.ColorTransform, true);
        if (two && (flags & 0x10) && !ReadFilterList(in, &rec.Filters)) return sorted(false);
        if (two && (flags & 0x20)) rec.BlendMode = in.ReadU8();
        // A record needs at least 6 bytes: one that ends at the tag end was cut.
        if (in.BytesLeftInTag() == 0) return sorted(false);
        if (load) {
            char what[32];
            std::snprintf(what, sizeof what, "Button %u", unsigned(GetId()));
            if (!load->ChargeMemory(RecordBytes(rec.StateFlags), what)) return ReadStatus::OverBudget;
        }
        if (!Records.PushBack(rec)) return sorted(false);
    }
}

} // namespace Vantorium::Wqo
