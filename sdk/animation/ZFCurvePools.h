// Internal to the curve core: the process-wide key-block pool (1024-byte zero-filled blocks with
// a few spares kept for reuse, other sizes straight from QelCalloc) and the key-attribute pool
// with the shared default attribute. Both may be missing: requests then go to the heap directly,
// so records that outlive the pools are still freed correctly.
#pragma once

#include "sdk/animation/ZFCurveKey.h"

#include <cstddef>

// Zero-filled memory of the given size; null when it cannot be allocated.
void* ZFCurveRequestBlock(size_t size);
// Takes back memory from ZFCurveRequestBlock of that size; null is ignored.
void ZFCurveReturnBlock(void* block, size_t size);

// A zeroed record (reference count 0); null when it cannot be allocated.
ZFCurveKeyAttr* ZFCurveNewKeyAttr();
// One reference less; at 0 the record goes back to its pool.
void ZFCurveReleaseKeyAttr(ZFCurveKeyAttr* attr);
// The shared default attribute with one more reference, or a new private default record while
// the pools are missing; null when memory runs out.
ZFCurveKeyAttr* ZFCurveAcquireDefaultKeyAttr();
// The shared default attribute, null while the pools are missing.
ZFCurveKeyAttr* ZFCurveSharedDefaultKeyAttr();

// Sets the process-wide key-time tolerance (1e-5 s); every curve constructor calls it.
void ZFCurveSetKeyTimeTolerance();
