// AbcExceptionInfo: one exception record of a method body: the guarded range [From, To) and the
// handler's Target as code positions (byte offsets as read, word positions once traced), the type
// caught (multiname index, 0 for any) and the catch variable's name (multiname index).
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

struct AbcExceptionInfo {
    int32_t From = 0;
    int32_t To = 0;
    int32_t Target = 0;
    int32_t ExceptionType = 0;
    int32_t VariableName = 0;
};

} // namespace Vantorium::Wqo
