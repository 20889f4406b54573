#include "ui/script/ScriptClass.h"

#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/BoundThunkFunction.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

#include <new>
#include <string_view>

namespace Vantorium::Wqo {

ScriptClass::ScriptClass(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptObject(collector, traits) {}

ScriptClass* ScriptClass::MakePlain(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = AllocObject(collector, sizeof(ScriptClass));
    return block ? new (block) ScriptClass(collector, traits) : nullptr;
}

void ScriptClass::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptObject::ForEachChild(collector, visitor);
    if (Prototype) visitor(collector, reinterpret_cast<ScriptCollectable**>(Prototype.GetWordAddress()));
}

ScriptClassTraits* ScriptClass::GetClassTraits() const { return static_cast<ScriptClassTraits*>(Traits.Get()); }

ScriptNamedTraits* ScriptClass::GetInstanceTraits() const
{
    return Traits ? GetClassTraits()->GetInstanceTraits() : nullptr;
}

ScriptClass* ScriptClass::GetParentClass() const
{
    ScriptNamedTraits* instanceTraits = GetInstanceTraits();
    ScriptTraits* parent = instanceTraits ? instanceTraits->GetParent() : nullptr;
    return parent ? parent->GetClass() : nullptr;
}

ScriptClass* ScriptClass::ApplyTypeArgs(unsigned, const ScriptValue*)
{
    constexpr int32_t NotParameterized = 1127;
    ScriptVM& vm = *GetCollector()->GetVM();
    vm.ThrowTypeError(ScriptError(NotParameterized, vm));
    return this;
}

void ScriptClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    if (argc != 1) {
        vm.ThrowRangeError(ScriptError(ScriptError::ClassCallArgumentCount, vm));
        return;
    }
    ScriptValue coerced;
    if (!GetClassTraits()->Coerce(argv[0], coerced)) {
        if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    result.Pick(coerced);
}

void ScriptClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ScriptNamedTraits* instanceTraits = GetInstanceTraits();
    if (instanceTraits) instanceTraits->MakeObject(result);
    if (!instanceTraits || result.IsNull()) {
        // A refused default value has raised its own error already.
        if (!vm.IsExceptionPending())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    if (!PreInit(result)) return;
    static_cast<ScriptObject*>(result.GetObject())->OnConstructed(flag ? 1 : 0);
    Initialize(result, argc, argv);
}

void ScriptClass::Initialize(const ScriptValue& value, unsigned argc, const ScriptValue* argv)
{
    ScriptNamedTraits* instanceTraits = GetInstanceTraits();
    if (!instanceTraits) return;
    if (!instanceTraits->AcceptsConstructorArgumentCount(argc)) {
        ScriptVM& vm = *GetCollector()->GetVM();
        return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    }
    instanceTraits->InitInstance(value, argc, argv);
}

ScriptObject* ScriptClass::MakePrototype()
{
    void* block = AllocObject(GetCollector(), sizeof(instance::Object));
    return block ? new (block) instance::Object(GetCollector(), GetCollector()->GetVM()->GetObjectTraits()) : nullptr;
}

void ScriptClass::InitPrototype(ScriptObject& prototype)
{
    // The classes from the root down, without recursion over the chain.
    size_t depth = 0;
    for (ScriptClass* c = this; c; c = c->GetParentClass()) ++depth;
    for (size_t level = depth; level-- > 0;) {
        ScriptClass* c = this;
        for (size_t i = 0; i < level; ++i) c = c->GetParentClass();
        // What the ancestors put there is inherited; the class's own rows replace it as own.
        if (level == 0) prototype.AddDynamicPropertyFlags(nullptr, Property_Inherited);
        c->AddPrototypeMembers(prototype);
    }
    AddConstructorProperty(prototype);
}

ScriptObject* ScriptClass::GetPrototype()
{
    if (!Prototype) {
        ScriptObject* prototype = MakePrototype();
        if (!prototype) return nullptr;
        Prototype.Pick(prototype);
        InitPrototype(*prototype);
    }
    return Prototype.Get();
}

void ScriptClass::AddConstructorProperty(ScriptObject& prototype)
{
    ScriptVM& vm = *GetCollector()->GetVM();
    ASString name(vm.GetStringManager());
    name = "constructor";
    ScriptValue self;
    self.AssignClass(this);
    prototype.SetDynamicProperty(name, self, Mode_NotEnumerable);
}

void ScriptClass::CopyMethodsToPrototype(ScriptObject& prototype)
{
    ScriptNamedTraits* instanceTraits = GetInstanceTraits();
    ScriptVTable* table = instanceTraits ? instanceTraits->GetVTable() : nullptr;
    if (!table) return;
    const ScriptSlotTable& slots = instanceTraits->GetSlots();
    for (uint64_t i = 0; i < slots.GetTotalCount(); ++i) {
        const ScriptSlotRecord* record = slots.GetRecord(int64_t(i));
        if (record->GetKind() != ScriptSlotRecord::Kind_Method || size_t(record->GetOffset()) >= table->GetSize())
            continue;
        // Native methods become function objects bound to this class. A public text conversion
        // stays Object's on the prototype: instances reach their own through the slot, and the
        // prototype, which stands for no instance, can still be traced.
        const ScriptValue& entry = table->GetEntry(size_t(record->GetOffset()));
        if (entry.GetKind() != ScriptValue::Kind_Thunk) continue;
        const std::string_view methodName(record->pName->pData, record->pName->Size);
        if ((methodName == "toString" || methodName == "toLocaleString" || methodName == "valueOf") &&
            record->Ns.Get() == GetCollector()->GetVM()->GetPublicNamespace())
            continue;
        ScriptValue function;
        instance::BoundThunkFunction::Make(*GetCollector()->GetVM(),
                                           *reinterpret_cast<const MethodThunkEntry*>(uintptr_t(entry.GetPrimaryBits())),
                                           this, function);
        if (function.IsNull()) continue;
        const ASString name(record->pName);
        prototype.SetDynamicProperty(name, function, Mode_NotEnumerable);
        // A method the class inherits stays an inherited member of its prototype.
        if (i < slots.GetFirstIndex()) prototype.AddDynamicPropertyFlags(&name, Property_Inherited);
    }
}

} // namespace Vantorium::Wqo
