// The class of a native-file object whose type and sub-type no record reader claims, shared by the
// version-6 and version-7 readers: an old type name's successor class, then the class registered for
// the file's type pair, the class named like the sub-type or like the type, and as a last resort a
// class registered at run time (named "Type_SubType", derived from the given base) so that later
// objects of the same pair find it by their file types.
#pragma once

#include "sdk/core/QelClassId.h"

class QelManager;

// An invalid class without manager or type, or when nothing fits and the base is invalid.
QelClassId QelResolveNativeClass(QelManager* manager, const char* type, const char* subType, const QelClassId& base);

// The four fallback bases: constraints, deformers, geometry, any other object.
QelClassId QelResolveClassForConstraint(const char* type, const char* subType, QelManager* manager);
QelClassId QelResolveClassForDeformer(const char* type, const char* subType, QelManager* manager);
QelClassId QelResolveClassForGeometry(const char* type, const char* subType, QelManager* manager);
QelClassId QelResolveClassForObject(const char* type, const char* subType, QelManager* manager);
