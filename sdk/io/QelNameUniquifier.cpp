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
    auto* node = mCounters.Find(key);
    if (!node) {
        mCounters.Insert(key, 0);
        return key;
    }
    // Every name handed out is recorded, and a counter whose result is taken is passed over, so
    // no two objects end up with one name (a file's own "Box1" after a renamed "Box").
    for (;;) {
        ++node->value;
        QelString candidate = key + node->value;
        if (!mCounters.Find(candidate)) {
            mCounters.Insert(candidate, 0);
            return candidate;
        }
    }
}

QelRenamingStrategy* QelNameUniquifier::CreateNew() { return QelNew<QelNameUniquifier>(); }
