// ClassRegistrationTable: the native classes the global object registers, in registration order,
// null-terminated (189 records). The VM builds the language's core classes itself; of the others,
// a record without a factory names a class whose native part is not built yet, so a lookup of its
// name finds nothing.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>

namespace Vantorium::Wqo {

inline constexpr size_t ClassRegistrationCount = 189;
extern const ClassRegistration* const ClassRegistrationTable[ClassRegistrationCount + 1];

} // namespace Vantorium::Wqo
