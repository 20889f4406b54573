// The package functions of the global object: at top level the URI and escape encoders and
// decoders, isNaN, isFinite, parseInt, parseFloat and isXMLName; in flash.utils (and avmplus)
// describeType, escapeMultiByte, unescapeMultiByte, getDefinitionByName, getQualifiedClassName and
// getQualifiedSuperclassName. ScriptGlobalObject lists these rows as its methods.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

extern const MethodThunkEntry GlobalFunctionRows[20];

} // namespace Vantorium::Wqo
