// The methods of the primitive number classes Number, int and uint: radix text, the fixed,
// exponential and precision forms, valueOf, and the six functions each prototype carries. The
// class objects (NumberClass, IntClass, UIntClass) list these rows in their registrations.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

#include <cstddef>
#include <string>

namespace Vantorium::Wqo {

class ScriptObject;

// Instance rows (built-in namespace) and prototype rows of each class.
extern const MethodThunkEntry NumberInstanceMethods[6];
extern const MethodThunkEntry IntInstanceMethods[5];
extern const MethodThunkEntry UIntInstanceMethods[5];
extern const MethodThunkEntry NumberPrototypeRows[6];
extern const MethodThunkEntry IntPrototypeRows[6];
extern const MethodThunkEntry UIntPrototypeRows[6];

// The text forms behind the methods, without a VM. Kind 'f' fixed (precision fraction digits),
// 'e' exponential ("1.23e+2"; precision fraction digits when given, else as many as the number
// needs), 'p' precision significant digits (fixed, or exponential when the exponent is below -6 or
// not below the precision); NaN and the infinities give "NaN", "Infinity" and "-Infinity".
std::string FormatNumberDigits(double value, char kind, unsigned precision, bool given = true);
// An integer in a radix from 2 to 36, lower-case digits continuing to "z".
std::string FormatIntegerRadix(int64_t value, unsigned radix);

} // namespace Vantorium::Wqo
