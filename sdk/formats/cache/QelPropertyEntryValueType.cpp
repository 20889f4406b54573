#include "sdk/formats/cache/QelPropertyEntryValueType.h"

#include "sdk/object/QelPropertyPage.h"

int QelPropertyEntryValueType(const QelPropertyInfo* entry) { return entry ? entry->GetValueType() : 0; }
