// What the flash.display drawing and bitmap classes share: optional class-typed arguments, the
// argument errors they raise, and the processor's truncating conversion their colour arithmetic
// is defined by.
#pragma once

#include "ui/script/ScriptError.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <cstdint>

namespace Vantorium::Wqo {

// Argument i as an object of class T: missing, null and undefined give null; a value of another
// class raises TypeError 1034 and answers false, so it is never read as a T.
template <class T> bool OptionalArgument(ScriptVM& vm, unsigned argc, const ScriptValue* argv, unsigned i, T*& out)
{
    out = nullptr;
    if (i >= argc || argv[i].IsNull() || argv[i].IsUndefined()) return true;
    if (argv[i].IsObjectKind())
        if ((out = dynamic_cast<T*>(static_cast<ScriptObject*>(argv[i].GetObject())))) return true;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return false;
}

inline void RaiseArgumentError(ScriptVM& vm, int32_t number) { vm.ThrowArgumentError(ScriptError(number, vm)); }

// The integer part of v as the processor's conversion gives it: NaN and values outside the signed
// 64-bit range give 0x8000000000000000 (whose low bytes are 0).
inline int64_t TruncateToInt64(double v)
{
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(v);
}

} // namespace Vantorium::Wqo
