// The package functions of the global object: at top level the URI and escape encoders and
// decoders, isNaN, isFinite, parseInt, parseFloat, isXMLName, trace and print; in flash.utils (and avmplus)
// describeType, escapeMultiByte, unescapeMultiByte, getDefinitionByName, getQualifiedClassName and
// getQualifiedSuperclassName; navigateToURL, fscommand and the flash.utils timer functions and
// getTimer (MovieGlobalFunctions.h). ScriptGlobalObject lists these rows as its methods.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>

namespace Vantorium {
class StringBuffer;
}

namespace Vantorium::Wqo {

class ASString;
class ScriptAppDomain;
class ScriptValue;
class ScriptVM;

extern const MethodThunkEntry GlobalFunctionRows[29];

// The byte-wise forms escapeMultiByte and unescapeMultiByte (and unescape) take while
// System.useCodePage is true.
// Escaping writes every byte that is not an ASCII letter or digit as "%XX". Unescaping copies
// every byte but '%' and reads '%' with the two characters after it, each a lower-case letter made
// upper-case and then valued code - 48 when that is at most 9, else code - 55: a value of 16 or
// more drops the three characters, otherwise the byte 16 * first + second (modulo 256) is written.
// A '%' among the last two characters is copied as it is, and nothing past the text is read.
void EscapeMultiByteCodePage(const char* text, size_t size, StringBuffer& out);
void UnescapeMultiByteCodePage(const char* text, size_t size, StringBuffer& out);

// A public definition by qualified name ("flash.geom.Point", "flash.utils.getTimer", "Vector.<int>"),
// as getDefinitionByName and ApplicationDomain.getDefinition give it: a class object, or a function
// or namespace that a package defines. False when there is none (or with a script error pending).
bool FindDefinitionByName(ScriptVM& vm, const ASString& name, ScriptAppDomain* domain, ScriptValue& out);

} // namespace Vantorium::Wqo
