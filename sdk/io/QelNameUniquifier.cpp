#include "sdk/io/QelNameUniquifier.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelObjectName.h"

bool QelNameUniquifier::MakeUnique(QelObjectName& name)
{
    const QelString current(name.GetCurrentName());
    const QelString unique = MakeUnique(current.Buffer());
    if (unique == current) return false;
    name.SetCurrentName(unique.Buffer());
    return true;
}

QelString QelNameUniquifier::MakeUnique(const char* name)
{
    QelString key(name);
    if (auto* node = mCounters.Find(key)) {
        ++node->value;
        return key + node->value;
    }
    mCounters.Insert(key, 0);
    return key;
}

QelRenamingStrategy* QelNameUniquifier::CreateNew() { return QelNew<QelNameUniquifier>(); }
