// AbcInstanceInfo: one class of an ABC block, its instance side and its class side: names,
// flags, interfaces, both initialisers and both trait lists (indexes into the file's traits).
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcInstanceInfo {
    enum : uint8_t {
        Flag_Sealed = 0x01,
        Flag_Final = 0x02,
        Flag_Interface = 0x04,
        Flag_ProtectedNs = 0x08,
    };

    ArrayData<int32_t> InstanceTraits{nullptr, 338};
    int32_t InstanceInit = -1;
    uint8_t Flags = 0;
    int32_t Name = -1;
    int32_t SuperName = -1;
    int32_t ProtectedNamespace = -1;
    ArrayData<int32_t> Interfaces{nullptr, 338};
    ArrayData<int32_t> ClassTraits{nullptr, 338};
    int32_t ClassInit = -1;
};

} // namespace Vantorium::Wqo
