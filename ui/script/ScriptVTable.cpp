#include "ui/script/ScriptVTable.h"

#include "ui/script/ScriptObject.h"

namespace Vantorium::Wqo {

ScriptValue ScriptVTable::ToEntry(const ScriptValue& value) const
{
    if (value.GetKind() != ScriptValue::Kind_Int) return value;
    ScriptValue entry;
    entry.SetRaw(ScriptValue::Kind_MethodInfo, uint64_t(uint32_t(value.GetInt32())), uint64_t(uintptr_t(pOwner)));
    return entry;
}

int64_t ScriptVTable::AddMethod(const ScriptValue& value, int methodKind)
{
    const size_t first = Methods.GetSize();
    const size_t count = methodKind == 12 || methodKind == 13 ? 2 : 1;
    if (!Methods.Resize(first + count)) return -1;
    Methods[first + (methodKind == 13 ? 1 : 0)].Assign(ToEntry(value));
    return int64_t(first);
}

void ScriptVTable::SetMethod(size_t index, const ScriptValue& value, int methodKind)
{
    const size_t at = methodKind == 13 ? index + 1 : index;
    if (at < Methods.GetSize()) Methods[at].Assign(ToEntry(value));
}

void ScriptVTable::GetMethod(ScriptValue& out, size_t index) const
{
    if (index >= Methods.GetSize()) return out.SetUndefined();
    const ScriptValue& entry = Methods[index];
    if (entry.GetKind() == ScriptValue::Kind_MethodInfo) {
        out.SetUndefined();
        out.SetRaw(ScriptValue::Kind_VTableIndex, index, entry.GetSecondaryBits());
    } else {
        out.Assign(entry);
    }
}

void ScriptVTable::MakeClosure(ScriptValue& out, size_t index, ScriptObject* object, bool callerTable) const
{
    if (index >= Methods.GetSize()) return out.SetUndefined();
    const ScriptValue& entry = Methods[index];
    const ScriptValue::Kind kind = entry.GetKind();
    if (kind != ScriptValue::Kind_Thunk && kind != ScriptValue::Kind_MethodInfo) return out.Assign(entry);
    if (object) object->AddRef();
    out.SetUndefined();
    if (kind == ScriptValue::Kind_Thunk) {
        out.SetRaw(ScriptValue::Kind_ThunkClosure, entry.GetPrimaryBits(), uint64_t(uintptr_t(object)));
    } else {
        out.SetRaw(ScriptValue::Kind_VTableClosure, index, uint64_t(uintptr_t(object)));
        if (callerTable) out.SetFlags(out.GetFlags() | ScriptValue::SuperFlag);
    }
}

const ScriptValue* ScriptVTable::FindEntry(const ScriptValue& method, ScriptTraits*& owner)
{
    owner = nullptr;
    if (method.GetKind() == ScriptValue::Kind_VTableIndex) {
        owner = reinterpret_cast<ScriptTraits*>(uintptr_t(method.GetSecondaryBits()));
    } else if (method.GetKind() == ScriptValue::Kind_VTableClosure) {
        auto* bound = static_cast<ScriptObject*>(method.GetCountedObject());
        owner = bound ? bound->GetTraits() : nullptr;
        // A closure made for a super call names its method in the parent's table.
        if (owner && (method.GetFlags() & ScriptValue::SuperFlag)) owner = owner->GetParent();
    }
    const ScriptVTable* table = owner ? owner->GetVTable() : nullptr;
    const size_t index = size_t(method.GetPrimaryBits());
    return table && index < table->GetSize() ? &table->GetEntry(index) : nullptr;
}

} // namespace Vantorium::Wqo
