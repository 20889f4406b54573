// Version-7 files hold a constraint's constrained objects as destinations of the constraint's
// property, where the scene holds them as its sources: the writer turns them round before it
// writes, the reader turns them back. Both go by the one list of those properties here.
#pragma once

#include "sdk/rigging/QelConstraint.h"

// The properties naming a constraint's constrained objects: second is null where the type has one
// only, both are null for a type that has none.
struct QelConstrainedPropertyNames {
    const char* first;
    const char* second;
};

inline QelConstrainedPropertyNames QelGetConstrainedPropertyNames(int constraintType)
{
    switch (constraintType) {
    case kQelConstraintPosition:
    case kQelConstraintRotation:
    case kQelConstraintScale:
    case kQelConstraintAim: return {"Constrained Object", nullptr};
    case kQelConstraintParent: return {"Constrained object (Child)", nullptr};
    case kQelConstraintSingleChainIK: return {"First Joint", "End Joint"};
    default: return {nullptr, nullptr};
    }
}
