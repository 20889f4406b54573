// AbcTrait: one trait of an ABC block as read. The kind byte keeps the trait kind in its low four
// bits and the attributes in the high four. Slots and constants carry a type name and a default
// value (index -1 and kind 0 when none); the other kinds carry a method, class or function index.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcTrait {
    enum : uint8_t {
        Slot = 0,
        Method = 1,
        Getter = 2,
        Setter = 3,
        Class = 4,
        Function = 5,
        Const = 6,
        KindMask = 0x0F,
        Attr_Final = 0x10,
        Attr_Override = 0x20,
        Attr_Metadata = 0x40,
    };

    uint8_t KindByte = 0;
    int32_t Name = -1;
    int32_t Id = -1;
    // The type name of a slot or constant; the method, class or function index of the others.
    int32_t Index = -1;
    int32_t ValueIndex = -1;
    uint32_t ValueKind = 0;
    ArrayData<int32_t> MetadataIndexes{nullptr, 338};

    uint8_t GetKind() const { return KindByte & KindMask; }
};

} // namespace Vantorium::Wqo
