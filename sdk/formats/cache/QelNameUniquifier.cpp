#include "sdk/formats/cache/QelNameUniquifier.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelObjectName.h"

QelNameUniquifier::~QelNameUniquifier() { Clear(); }

void QelNameUniquifier::Clear() { mNames.Clear(); }

QelNameUniquifier* QelNameUniquifier::CreateNew() { return QelNew<QelNameUniquifier>(); }

bool QelNameUniquifier::MakeUnique(QelObjectName& name)
{
    QelNameRecord* record = mNames.Find(name.GetCurrentName());
    if (!record) {
        mNames.Add(name.GetCurrentName());
        return false;
    }
    QelString unique;
    do {
        ++record->clashCount;
        unique = record->name + record->clashCount;
    } while (mNames.Find(unique));
    mNames.Add(unique);
    name.SetCurrentName(unique);
    return true;
}
