// ScriptSlotTable: the fixed properties of a traits object. Slots are counted globally along the
// parent chain: indexes from firstIndex up are this table's own records, lower ones the parent's.
// The name index maps an interned name to its newest slot and starts as a copy of the parent's, so
// one probe finds the first candidate; older slots of the same name follow through NextSameName.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/ASString.h"
#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptSlotRecord.h"

#include <cstdint>

namespace Vantorium::Wqo {

namespace instance {
class Namespace;
}

class ScriptSlotTable {
public:
    struct NameKey {
        static uint64_t Hash(const ASString& name) { return name.GetHash(); }
        static bool Equal(const ASString& a, const ASString& b) { return a.GetNode() == b.GetNode(); }
    };

    // Copies the parent's name index; false from IsReady when that ran out of memory.
    ScriptSlotTable(MemoryHeap* heap, const ScriptSlotTable* parent);
    ScriptSlotTable(const ScriptSlotTable&) = delete;
    ScriptSlotTable& operator=(const ScriptSlotTable&) = delete;

    bool IsReady() const { return Ready; }
    uint64_t GetFirstIndex() const { return FirstIndex; }
    uint64_t GetOwnCount() const { return Records.GetSize(); }
    // First index past the last slot, inherited ones included.
    uint64_t GetTotalCount() const { return FirstIndex + Records.GetSize(); }
    const ScriptSlotTable* GetParentTable() const { return pParent; }

    // The record of a global index (asking the parent tables below firstIndex); null out of range.
    // Inline: the interpreter's remembered slot sites read it on every access.
    ScriptSlotRecord* GetRecord(int64_t index) const
    {
        if (index < 0) return nullptr;
        const ScriptSlotTable* table = this;
        while (table && uint64_t(index) < table->FirstIndex) table = table->pRecordParent;
        if (!table || uint64_t(index) - table->FirstIndex >= table->Records.GetSize()) return nullptr;
        return const_cast<ScriptSlotRecord*>(&table->Records[size_t(uint64_t(index) - table->FirstIndex)]);
    }
    uint32_t GetSlot(int64_t index) const { return GetRecord(index)->Info; }
    ASStringNode* GetName(int64_t index) const { return GetRecord(index)->pName; }
    int64_t GetNextSameName(int64_t index) const { return GetRecord(index)->NextSameName; }
    // The newest slot of the name, or -1.
    int64_t FindNewest(const ASString& name) const;
    // The newest slot of the name whose namespace matches ns, or -1.
    int64_t FindSlot(const ASString& name, const instance::Namespace* ns) const;

    // Appends an own record named name (referenced) with its namespace and info word; the record
    // becomes the newest of its name. The new global index, or -1 when memory ran out.
    int64_t AddSlot(const ASString& name, instance::Namespace* ns, uint32_t info);
    // Appends a copy of another record (of any table) under a namespace (null: the copy's own).
    int64_t AddSlotCopy(const ScriptSlotRecord& source, instance::Namespace* ns);

    // The namespace rule of property resolution: equal kinds, then protected ones always match,
    // private ones only when the same object, the others by URI node.
    static bool NamespacesMatch(const instance::Namespace* a, const instance::Namespace* b);

private:
    int64_t Append(const ASString& name);

    uint64_t FirstIndex = 0;
    const ScriptSlotTable* pParent = nullptr;
    // The nearest table above that had records of its own when this one was made.
    const ScriptSlotTable* pRecordParent = nullptr;
    ArrayData<ScriptSlotRecord> Records;
    ScriptHashTable<ASString, int64_t, NameKey> NameIndex;
    bool Ready = true;
};

} // namespace Vantorium::Wqo
