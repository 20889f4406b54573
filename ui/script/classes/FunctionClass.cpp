#include "ui/script/classes/FunctionClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcMethodInfo.h"
#include "ui/script/RegisterStack.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptInstanceTraits.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/Function.h"
#include "ui/script/classes/FunctionInstanceTraits.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/ThunkFunction.h"

#include <cinttypes>
#include <cstdio>
#include <new>

namespace Vantorium::Wqo {

namespace {

// call: the this of the called function is the first argument unless it is undefined or null;
// then the global object of the running code, the script's own global whose variables the
// function sees (none while no frame runs).
void FunctionCallBody(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                      unsigned argc, const ScriptValue* argv)
{
    ScriptValue self;
    if (argc >= 1 && !argv[0].IsUndefined() && !argv[0].IsNull()) self.Assign(argv[0]);
    else if (ScriptObject* global = vm.GetFrameGlobalObject()) self.AssignObject(global);
    else self.SetNull();
    vm.Execute(thisValue, self, result, argc > 1 ? argc - 1 : 0, argc > 1 ? argv + 1 : nullptr);
}

// apply: this as given (undefined and null pass as they are), the arguments from an Array.
void FunctionApplyBody(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                       unsigned argc, const ScriptValue* argv)
{
    const ScriptValue& self = argc >= 1 ? argv[0] : ScriptValue::GetUndefined();
    if (argc < 2) return vm.Execute(thisValue, self, result, 0, nullptr);
    ScriptValue list;
    ScriptClassTraits* arrayClass = vm.GetBuiltinClassTraits(ScriptVM::Builtin::Array);
    if (!arrayClass || !arrayClass->Coerce(argv[1], list)) {
        if (!vm.IsExceptionPending()) vm.ThrowTypeError(ScriptError(ScriptError::ApplyNeedsArray, vm));
        return;
    }
    auto* array = list.IsNull() ? nullptr : static_cast<instance::Array*>(list.GetObject());
    if (!array) return vm.Execute(thisValue, self, result, 0, nullptr);
    // Holes pass as undefined; a sparse list is copied out first, within what a call can carry.
    const SparseArray& storage = array->GetStorage();
    const uint64_t length = storage.GetLength();
    ScriptValueArray values(vm.GetHeap());
    if (length > storage.GetDenseSize()) {
        if (length > RegisterStack::MaxRequest || !values.Resize(length)) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return;
        }
        for (uint64_t i = 0; i < length; ++i) values[i].Assign(storage.At(i));
    } else if (!ScriptVM::AppendValues(values, 0, storage.GetDense())) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    vm.Execute(thisValue, self, result, unsigned(values.GetSize()), values.GetSize() ? &values[0] : nullptr);
}

// The length of a native method (or its closure), a method-table entry or a method-info value:
// the native row's rule, or the parameter count the bytecode method declares.
uint32_t EntryLength(const ScriptValue& entry)
{
    if (entry.GetKind() == ScriptValue::Kind_Thunk || entry.GetKind() == ScriptValue::Kind_ThunkClosure)
        return FunctionClass::GetRowLength(*reinterpret_cast<const MethodThunkEntry*>(uintptr_t(entry.GetPrimaryBits())));
    if (entry.GetKind() != ScriptValue::Kind_MethodInfo) return 0;
    const auto* owner = reinterpret_cast<const ScriptTraits*>(uintptr_t(entry.GetSecondaryBits()));
    const ScriptAbcFile* file = owner ? owner->GetScriptFile() : nullptr;
    const uint64_t method = entry.GetPrimaryBits();
    if (!file || method >= file->GetData().Methods.GetSize()) return 0;
    return uint32_t(file->GetData().Methods[size_t(method)]->ParamTypes.GetSize());
}

// The function object a value holds, and whether it wraps a native row; null for any other value.
const instance::Function* FunctionObjectOf(ScriptVM& vm, const ScriptValue& value, bool& wrapsRow)
{
    wrapsRow = false;
    switch (value.GetKind()) {
    case ScriptValue::Kind_ThunkFunction:
        wrapsRow = true;
        return static_cast<instance::ThunkFunction*>(value.GetObject());
    case ScriptValue::Kind_Object:
    case ScriptValue::Kind_Function: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        // A function object wrapping a native method, read back from a property as a plain object
        // value, is still that wrapper.
        auto* functionClass = static_cast<FunctionClassTraits*>(vm.GetBuiltinClassTraits(ScriptVM::Builtin::Function));
        if (traits && functionClass && traits == functionClass->GetVariant(FunctionClassTraits::Variant::ThunkFunction)) {
            wrapsRow = true;
            return static_cast<instance::ThunkFunction*>(object);
        }
        if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Function &&
            traits->GetInstanceSize() >= sizeof(instance::Function))
            return static_cast<instance::Function*>(object);
        return nullptr;
    }
    default: return nullptr;
    }
}

void FunctionLengthBody(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                        unsigned, const ScriptValue*)
{
    uint32_t length = 0;
    switch (thisValue.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_MethodInfo: length = EntryLength(thisValue); break;
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_VTableClosure: {
        ScriptTraits* owner = nullptr;
        if (const ScriptValue* entry = ScriptVTable::FindEntry(thisValue, owner)) length = EntryLength(*entry);
        break;
    }
    default: {
        bool wrapsRow = false;
        if (const instance::Function* function = FunctionObjectOf(vm, thisValue, wrapsRow))
            length = wrapsRow ? FunctionClass::GetRowLength(static_cast<const instance::ThunkFunction*>(function)->GetRow())
                              : function->GetLength();
        break;
    }
    }
    result.SetUInt32(length);
}

void FunctionToStringBody(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                          unsigned, const ScriptValue*)
{
    char text[64];
    uint64_t identifier = 0;
    if (thisValue.GetKind() == ScriptValue::Kind_Thunk && FunctionClass::GetTextIdentifier(vm, thisValue, identifier))
        std::snprintf(text, sizeof(text), "[object Function-%" PRIx64 "]", identifier);
    else
        std::snprintf(text, sizeof(text), "function Function() {}");
    ASString out(vm.GetStringManager());
    out = text;
    result.AssignString(out);
}

constexpr uint64_t Getter = MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0);

// The rows of the callable variants, which are also the members of function objects.
constexpr MethodThunkEntry CallableRows[] = {
    {FunctionApplyBody, nullptr, "apply", ScriptVM::BuiltinNamespaceUri, MethodThunkEntry::Pack(0, 0, 0, 2)},
    {FunctionCallBody, nullptr, "call", ScriptVM::BuiltinNamespaceUri,
     MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
    {FunctionLengthBody, nullptr, "length", nullptr, Getter},
};

constexpr MethodThunkEntry PrototypeRows[] = {
    {FunctionToStringBody, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {FunctionToStringBody, nullptr, "toLocaleString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {FunctionApplyBody, nullptr, "apply", nullptr, MethodThunkEntry::Pack(0, 0, 0, 2)},
    {FunctionCallBody, nullptr, "call", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry FunctionMembers[] = {
    {"prototype", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::Function, Prototype)), 0, SlotMemberEntry::Type_Object, false)},
};
#pragma GCC diagnostic pop

// The variants are sealed (not dynamic) for methods, dynamic for function objects wrapping one.
constexpr ClassTypeDesc MethodVariantDesc{ClassTypeDesc::Flag_Native, "Function", "", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
constexpr ClassTypeDesc ThunkVariantDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Function", "",
                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
constexpr ClassRegistration MethodVariant{&MethodVariantDesc, nullptr, 0, 0, 3, 0, nullptr, nullptr, CallableRows,
                                          nullptr};
// Function objects wrapping a native method carry apply and call of their own as well: found on
// Function.prototype instead, where it is itself a function, they were bound to the prototype and
// ran that empty function (Date.prototype.getTime.call(d) gave undefined).
constexpr ClassRegistration ThunkVariant{&ThunkVariantDesc, nullptr, 0, 0, 3, 0, nullptr, nullptr, CallableRows,
                                         nullptr};

ScriptClass* MakeFunctionClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(FunctionClass));
    return block ? new (block) FunctionClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeFunctionClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                           ScriptClassTraits* parent)
{
    return new (memory) FunctionClassTraits(vm, registration, parent);
}

ScriptInstanceTraits* MakeFunctionInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                                 ScriptTraits* parent)
{
    return new (memory) FunctionInstanceTraits(vm, registration, parent);
}

} // namespace

const ClassTypeDesc FunctionClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Function", "",
                                            &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration FunctionClass::Registration{&TypeDesc, nullptr, 0, 0, 3, 1, nullptr, nullptr, CallableRows,
                                                    FunctionMembers};

uint32_t FunctionClass::GetRowLength(const MethodThunkEntry& row)
{
    return row.GetMaxArgs() == MethodThunkEntry::AnyArgumentCount ? row.GetMinArgs() : row.GetMaxArgs();
}

bool FunctionClass::GetTextIdentifier(ScriptVM& vm, const ScriptValue& value, uint64_t& out)
{
    out = 0;
    switch (value.GetKind()) {
    // A native row's address, or a bytecode method's index.
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_MethodInfo: out = value.GetPrimaryBits(); return true;
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_VTableClosure: {
        ScriptTraits* owner = nullptr;
        const ScriptValue* entry = ScriptVTable::FindEntry(value, owner);
        if (entry && (entry->GetKind() == ScriptValue::Kind_Thunk || entry->GetKind() == ScriptValue::Kind_MethodInfo))
            out = entry->GetPrimaryBits();
        return true;
    }
    default: {
        bool wrapsRow = false;
        const instance::Function* function = FunctionObjectOf(vm, value, wrapsRow);
        if (function) out = function->GetTextIdentifier();
        return function != nullptr;
    }
    }
}

ScriptClassTraits* FunctionClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(
        vm, Registration, vm.GetObjectTraits(), MakeFunctionClass, MakeFunctionClassTraits,
        sizeof(FunctionClassTraits), MakeFunctionInstanceTraits, sizeof(FunctionInstanceTraits));
    if (!traits) return nullptr;
    if (!static_cast<FunctionClassTraits*>(traits)->MakeVariants()) {
        traits->Release();
        return nullptr;
    }
    vm.SetBuiltinClass(ScriptVM::Builtin::Function, traits);
    return traits;
}

void FunctionClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void FunctionClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    // Functions are never compiled from text.
    if (argc > 0) {
        ScriptVM& vm = *GetCollector()->GetVM();
        vm.ThrowEvalError(ScriptError(ScriptError::FunctionFromText, vm));
        return;
    }
    ScriptClass::Construct(result, argc, argv, flag);
}

ScriptObject* FunctionClass::MakePrototype()
{
    ScriptValue made;
    if (ScriptNamedTraits* traits = GetInstanceTraits()) traits->MakeObject(made);
    if (made.IsNull() || made.IsUndefined()) return nullptr;
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    object->AddRef();
    return object;
}

void FunctionClass::AddPrototypeMembers(ScriptObject& prototype)
{
    ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, PrototypeRows, unsigned(std::size(PrototypeRows)));
}

void FunctionClassTraits::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptClassTraits::ForEachChild(collector, visitor);
    for (auto& variant : Variants)
        if (variant) visitor(collector, reinterpret_cast<ScriptCollectable**>(variant.GetWordAddress()));
}

bool FunctionClassTraits::MakeVariants()
{
    ScriptVM& vm = *pVM;
    ScriptClass* functionClass = GetInstanceTraits() ? GetInstanceTraits()->GetClass() : nullptr;
    const ClassRegistration* records[] = {&MethodVariant, &MethodVariant, &ThunkVariant};
    for (int i = 0; i < int(Variant::Count); ++i) {
        void* block = AllocObject(&vm.GetCollector(), sizeof(ScriptInstanceTraits));
        if (!block) {
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
            return false;
        }
        ScriptPtr<ScriptInstanceTraits> traits;
        traits.Pick(new (block) ScriptInstanceTraits(vm, *records[i], vm.GetObjectTraits()));
        if (!traits->IsBound()) return false;
        traits->SetTypeNumber(Type_Function);
        traits->SetClass(functionClass);
        Variants[i].SetPtr(traits.Get());
    }
    return true;
}

bool FunctionClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    switch (value.GetKind()) {
    case ScriptValue::Kind_Thunk:
    case ScriptValue::Kind_VTableIndex:
    case ScriptValue::Kind_Function:
    case ScriptValue::Kind_ThunkFunction:
    case ScriptValue::Kind_ThunkClosure:
    case ScriptValue::Kind_VTableClosure: out.Assign(value); return true;
    case ScriptValue::Kind_Object: {
        auto* object = static_cast<ScriptObject*>(value.GetObject());
        ScriptTraits* traits = object ? object->GetTraits() : nullptr;
        if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == Type_Function) {
            out.Assign(value);
            return true;
        }
        break;
    }
    default: break;
    }
    return pVM->CoerceDefault(*this, value, out);
}

} // namespace Vantorium::Wqo
