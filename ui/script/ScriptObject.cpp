#include "ui/script/ScriptObject.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

void VisitValue(ScriptCycleCollector* collector, ScriptCollectable::Visitor visitor, ScriptValue& value)
{
    if (!value.IsCounted() || value.GetKind() == ScriptValue::Kind_String) return;
    uintptr_t* word = value.GetCountedWord();
    if (word && (*word & ~uintptr_t(1))) visitor(collector, reinterpret_cast<ScriptCollectable**>(word));
}

} // namespace

ScriptObject::ScriptObject(ScriptCycleCollector* collector, ScriptCollectable* traits)
    : ScriptCollectable(collector), Traits(traits)
{
}

ScriptObject::~ScriptObject()
{
    if (pDynamic) {
        pDynamic->~PropertyTable();
        GlobalHeap->Free(pDynamic);
        pDynamic = nullptr;
    }
}

void ScriptObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    if (pDynamic)
        pDynamic->ForEachMutable(
            [&](const ASString&, DynamicProperty& property) { VisitValue(collector, visitor, property.Value); });
    if (Traits) visitor(collector, reinterpret_cast<ScriptCollectable**>(Traits.GetWordAddress()));
}

void ScriptObject::GetDynamicValueAt(uint64_t position, ScriptValue& out)
{
    if (pDynamic && pDynamic->IsUsed(position)) out.Assign(pDynamic->At(position).Value.Value);
}

uint32_t ScriptObject::GetNextPropertyIndex(uint32_t index)
{
    if (!pDynamic) return 0;
    const uint64_t count = pDynamic->GetPositionCount();
    for (uint64_t p = index; p < count; ++p)
        if (pDynamic->IsUsed(p) && !(pDynamic->At(p).Value.Flags & Property_NotEnumerable)) return uint32_t(p + 1);
    return 0;
}

void ScriptObject::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    if (index >= 1 && pDynamic && pDynamic->IsUsed(index - 1)) out.AssignString(pDynamic->At(index - 1).Key);
}

void ScriptObject::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index >= 1) GetDynamicValueAt(index - 1, out);
}

bool ScriptObject::AddDynamicProperty(const ScriptValue& name, const ScriptValue& value, int mode)
{
    ScriptCycleCollector* collector = GetCollector();
    ScriptVM* vm = collector->GetVM();
    if (!vm) return false;
    ASString text(vm->GetStringManager());
    if (!name.ToString(text)) return false;
    return SetDynamicProperty(text, value, mode);
}

bool ScriptObject::RemoveDynamicProperty(const ASString& name) { return pDynamic && pDynamic->Remove(name); }

bool ScriptObject::ToPrimitive(ScriptValue&, int)
{
    if (ScriptVM* vm = GetCollector()->GetVM()) vm->ThrowTypeError(ScriptError(ScriptError::ObjectNotPrimitive, *vm));
    return false;
}

bool ScriptObject::SetDynamicProperty(const ASString& name, const ScriptValue& value, int mode)
{
    const uint32_t flags = mode == Mode_NotEnumerable ? uint32_t(Property_NotEnumerable) : 0u;
    if (!pDynamic) {
        const AllocLabel label(333);
        void* block = GlobalHeap->AllocInOwnerHeap(this, sizeof(PropertyTable), &label);
        if (!block) return false;
        pDynamic = new (block) PropertyTable(GlobalHeap->GetOwnerHeap(this));
    }
    if (DynamicProperty* found = pDynamic->Find(name)) {
        found->Flags = flags;
        found->Value.Assign(value);
        return true;
    }
    return pDynamic->Insert(name, DynamicProperty{flags, value});
}

} // namespace Vantorium::Wqo
