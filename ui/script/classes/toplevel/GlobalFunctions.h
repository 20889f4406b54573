// The top-level functions of the global object: the URI and escape encoders and decoders, isNaN,
// isFinite, parseInt, parseFloat and isXMLName. ScriptGlobalObject lists these rows as its methods.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

extern const MethodThunkEntry GlobalFunctionRows[11];

} // namespace Vantorium::Wqo
