// The built-in class table: every SDK class with its parent, allocate function, file type and
// sub-type names and object type prefix, plus the side steps that run at fixed places between the
// rows, all in registration order. The first manager runs it; the last one takes it down.
// A class joins the table at its own place when its code joins the SDK.
#pragma once

#include "sdk/core/QelClassId.h"

class QelClassFileTypeSet;

struct QelClassTableRow {
    QelClassId* classId;          // the class's ClassId variable; null for a side step
    const char* name;
    const QelClassId* parent;     // the parent's ClassId variable; null for the root class
    QelAllocateFunction allocate; // null for an abstract class
    const char* fileTypeName;     // null: none
    const char* fileSubTypeName;  // null: none
    const char* objectTypePrefix; // null: none of its own
    void (*sideStep)();           // set on side-step rows only
};

// The rows in registration order.
const QelClassTableRow* QelGetClassTable(int& count);

// Registers every row: the record enters the class-name set, and the file-type set when it has a
// file type and its key is free; the id goes into the class's variable, the prefix into the
// record; side steps run where they stand.
void QelRegisterClassTable(QelClassFileTypeSet& fileTypes);
// Enters the registered classes that have a file type into a file-type set, in table order (a
// manager made while the table is registered).
void QelFillFileTypeSet(QelClassFileTypeSet& fileTypes);
// True while the table's classes are registered.
bool QelIsClassTableRegistered();
// Takes back what the side steps registered, in registration order, and empties every class's
// id variable; run just before the records are destroyed.
void QelUnregisterClassTable();
