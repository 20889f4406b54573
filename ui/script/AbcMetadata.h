// AbcMetadata: a metadata entry of an ABC block: its name and its key/value pairs (string
// indexes; a key of 0 stands for an item without a key).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/script/AbcSlice.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcMetadata {
    struct Item {
        int32_t Key = 0;
        int32_t Value = 0;
    };

    AbcSlice Name;
    ArrayData<Item> Items{nullptr, 338};
};

} // namespace Vantorium::Wqo
