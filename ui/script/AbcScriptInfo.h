// AbcScriptInfo: one script of an ABC block: its initialiser and the traits of its global object.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcScriptInfo {
    ArrayData<int32_t> Traits{nullptr, 338};
    int32_t Init = -1;
};

} // namespace Vantorium::Wqo
