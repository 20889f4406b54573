// Shader-implementation description files: a shading object names, in a string property such as
// "ImplementationHLSL", an XML file describing a hardware or renderer shader for it. The reader
// turns a description into a QelImplementation with its constants, binding tables and operators;
// QelFindImplementation returns the implementation of an object for one kind, reading the
// description the first time it is needed.
// File names come from scene files, so they are resolved only inside the folder of the object's
// document and the manager's reference folders; a name that climbs out of them or an absolute path
// elsewhere is refused. A description already read in a manager is not read again: its
// implementation is reused.
#pragma once

#include "sdk/core/QelString.h"

struct _xmlNode;
typedef struct _xmlNode xmlNode;

class QelBindingOperator;
class QelBindingTable;
class QelBindingTableEntry;
class QelImplementation;
class QelImplementationFilter;
class QelObject;

// The implementation kinds (names of the object's string properties).
inline constexpr const char* kQelImplementationHLSL = "ImplementationHLSL";
inline constexpr const char* kQelImplementationCGFX = "ImplementationCGFX";
inline constexpr const char* kQelImplementationPVQ = "ImplementationPVQ";
inline constexpr const char* kQelImplementationMentalRay = "ImplementationMentalRay";
inline constexpr const char* kQelImplementationPreview = "ImplementationPreview";
// The resolver entry naming the folder of the description being read.
inline constexpr const char* kQelImplementationPathEntry = "Implementation Path";

// The standard filter of a kind; null for any other text.
const QelImplementationFilter* QelGetImplementationFilter(const char* kind);

// The object's implementation for the kind, following the object's reference sources; reads and
// connects the description named by the kind's property when none is found. Null when there is
// none, for an unknown kind, or when the description cannot be found or read.
QelImplementation* QelFindImplementation(QelObject* object, const char* kind);

// Resolves a file name taken from the object's data: relative names against the folder of the
// object's root document ("DocumentUrl" of its document information) and each reference folder
// of the manager, absolute ones only when they lie inside one of those folders (a Windows drive
// or network path falls back to its file name in them). False when nothing inside is found.
bool QelResolveShadingFile(const QelObject* object, const char* name, QelString& fullPath);

// Reads the description at the path into a new implementation in the object's manager and
// connects it to the object when the filter accepts it (null filter: accepted). A description
// already read in that manager gives its existing implementation instead. Null when the file
// cannot be read or the filter rejects the implementation.
QelImplementation* QelReadImplementationFile(const char* path, const QelImplementationFilter* filter,
                                             QelObject* object);

// The parts of the reader, one element each.
void QelReadImplementationConstants(xmlNode* element, QelImplementation* implementation);
void QelReadBindingTableElement(xmlNode* element, QelBindingTable* table);
void QelReadBindingOperatorElement(xmlNode* element, QelBindingOperator* op);
void QelReadInterfaceMapping(xmlNode* element, QelBindingTableEntry& entry);
void QelReadBindingsMapping(xmlNode* element, QelBindingTableEntry& entry);
void QelReadOperatorMapping(xmlNode* element, QelBindingTableEntry& entry);
void QelReadConstantMapping(xmlNode* element, QelBindingTableEntry& entry);
