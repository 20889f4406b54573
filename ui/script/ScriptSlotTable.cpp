#include "ui/script/ScriptSlotTable.h"

#include "ui/script/classes/Namespace.h"

namespace Vantorium::Wqo {

ScriptSlotTable::ScriptSlotTable(MemoryHeap* heap, const ScriptSlotTable* parent)
    : pParent(parent), Records(heap, 334), NameIndex(heap)
{
    if (parent) {
        FirstIndex = parent->GetTotalCount();
        Ready = NameIndex.Copy(parent->NameIndex);
        // Tables without records of their own are stepped over: a long chain of classes that add
        // no slots costs one step, not one per class.
        pRecordParent = parent->Records.GetSize() ? parent : parent->pRecordParent;
    }
}

int64_t ScriptSlotTable::FindNewest(const ASString& name) const
{
    const int64_t* found = NameIndex.Find(name);
    return found ? *found : -1;
}

int64_t ScriptSlotTable::FindSlot(const ASString& name, const instance::Namespace* ns) const
{
    for (int64_t index = FindNewest(name); index >= 0;) {
        const ScriptSlotRecord* record = GetRecord(index);
        if (!record) return -1;
        if (NamespacesMatch(record->Ns.Get(), ns)) return index;
        index = record->NextSameName;
    }
    return -1;
}

bool ScriptSlotTable::NamespacesMatch(const instance::Namespace* a, const instance::Namespace* b)
{
    if (!a || !b) return a == b;
    if (a->GetKind() != b->GetKind()) return false;
    if (a->GetKind() == NamespaceKind::Protected) return true;
    if (a->GetKind() == NamespaceKind::Private) return a == b;
    return a->GetUri().GetNode() == b->GetUri().GetNode();
}

int64_t ScriptSlotTable::Append(const ASString& name)
{
    const int64_t index = int64_t(GetTotalCount());
    const int64_t* previous = NameIndex.Find(name);
    const int64_t older = previous ? *previous : -1;
    if (!Records.Resize(Records.GetSize() + 1)) return -1;
    if (!NameIndex.Set(name, index)) {
        Records.Resize(Records.GetSize() - 1);
        return -1;
    }
    ScriptSlotRecord& record = Records[Records.GetSize() - 1];
    record.pName = name.GetNode();
    record.pName->AddRef();
    record.NextSameName = older;
    return index;
}

int64_t ScriptSlotTable::AddSlot(const ASString& name, instance::Namespace* ns, uint32_t info)
{
    const int64_t index = Append(name);
    if (index < 0) return -1;
    ScriptSlotRecord& record = Records[Records.GetSize() - 1];
    record.Info = info;
    record.Ns.SetPtr(ns);
    return index;
}

int64_t ScriptSlotTable::AddSlotCopy(const ScriptSlotRecord& source, instance::Namespace* ns)
{
    // The source may sit in this table's own array, which the append can move.
    ScriptSlotRecord copy;
    copy.CopyFrom(source);
    const ASString name(copy.pName);
    const int64_t index = Append(name);
    if (index < 0) return -1;
    ScriptSlotRecord& record = Records[Records.GetSize() - 1];
    record.Info = copy.Info;
    record.Ns = ns ? ScriptPtr<instance::Namespace>(ns) : copy.Ns;
    record.TypeTraits = copy.TypeTraits;
    record.pFile = copy.pFile;
    record.pAbcTrait = copy.pAbcTrait;
    return index;
}

} // namespace Vantorium::Wqo
