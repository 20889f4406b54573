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
    // One walk of the tree finds the name or records it, for the name and for each counter tried.
    const auto entry = mCounters.Insert(key, 0);
    if (!entry.node || entry.inserted) return key;
    // Every name handed out is recorded, and a counter whose result is taken is passed over, so
    // no two objects end up with one name (a file's own "Box1" after a renamed "Box").
    auto* node = entry.node;
    for (;;) {
        ++node->value;
        QelString candidate = key + node->value;
        const auto made = mCounters.Insert(candidate, 0);
        if (made.inserted || !made.node) return candidate;
    }
}

QelRenamingStrategy* QelNameUniquifier::CreateNew() { return QelNew<QelNameUniquifier>(); }
