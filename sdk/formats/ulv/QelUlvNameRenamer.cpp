#include "sdk/formats/ulv/QelUlvNameRenamer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelObjectName.h"

#include <cstdio>

void QelUlvNameRenamer::Clear() { mList.Clear(); }

bool QelUlvNameRenamer::MakeUnique(QelObjectName& name)
{
    QelString text(name.GetCurrentName());
    const QelString before(text);
    Rename(text, kObjectNameLimit);
    name.SetCurrentName(text.Buffer());
    return text != before;
}

QelRenamingStrategy* QelUlvNameRenamer::CreateNew() { return QelNew<QelUlvNameRenamer>(); }

bool QelUlvNameRenamer::Rename(QelString& name, int limit)
{
    const int scope = name.Find("::");
    if (scope >= 0) name = name.Mid(scope + 2);
    if (limit >= 0 && int(name.Length()) > limit) {
        name = name.Left(limit);
        if (mList.Find(name.Buffer()) && limit >= 3) name = name.Left(limit - 3);
    }
    bool changed = false;
    if (QelNameRecord* entry = mList.Find(name.Buffer())) {
        ++entry->clashCount;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", entry->clashCount);
        name = entry->name + digits;
        changed = true;
    }
    mList.Add(name.Buffer(), 0);
    return changed;
}
