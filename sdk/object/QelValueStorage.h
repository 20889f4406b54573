// Building and destroying one value of a base value type in storage the caller provides, so that
// a property value can keep its storage in the same allocation as its record. QelValueAllocate and
// QelValueFree are these with a heap block of their own.
#pragma once

#include "sdk/object/QelValueType.h"

#include <cstddef>

// The alignment every value type's storage needs at most.
inline constexpr size_t kQelValueStorageAlign = 8;

// Builds the code's default in storage of QelValueTypeSize bytes aligned to kQelValueStorageAlign;
// false (and nothing built) for code 0.
bool QelValueConstruct(QelValueType type, void* at);
// Destroys a value built by QelValueConstruct without freeing its storage.
void QelValueDestroy(QelValueType type, void* at);
