// QelPropertyEntryValueType: the value type of a property definition: the value type of its data
// type's root entry (through the pages that data type inherits from) when it has a data type,
// otherwise its own. 0 for null.
#pragma once

struct QelPropertyInfo;

int QelPropertyEntryValueType(const QelPropertyInfo* entry);
