// QelValueConvert: converts one value between the value types 0..23 (storage as QelValueAllocate
// makes it). Pairs with no conversion, value types 0 and 20, and null pointers give false with the
// destination unchanged. Numbers convert by the language's rules, made total: a floating value that
// does not fit a 64-bit integer is clamped first and a NaN reads as 0, so no cast is undefined.
#pragma once

#include "sdk/object/QelValueType.h"

bool QelValueConvert(void* destination, QelValueType destinationType, const void* source, QelValueType sourceType);
