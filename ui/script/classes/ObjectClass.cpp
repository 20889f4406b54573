#include "ui/script/classes/ObjectClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ClassClass.h"
#include "ui/script/classes/FunctionClass.h"
#include "ui/script/classes/Namespace.h"
#include "ui/script/classes/ThunkFunction.h"
#include "ui/script/classes/VectorClass.h"

#include <cinttypes>
#include <cstdio>
#include <new>

namespace Vantorium::Wqo {

namespace {

ScriptObject* ObjectOfValue(const ScriptValue& value)
{
    return value.IsObjectKind() ? static_cast<ScriptObject*>(value.GetObject()) : nullptr;
}

bool RefuseNullObjectThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (!thisValue.IsUndefined() && !thisValue.IsNull()) return false;
    vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
    return true;
}

void ObjectIsPrototypeOf(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                   unsigned, const ScriptValue* argv)
{
    if (RefuseNullObjectThis(vm, thisValue)) return;
    bool found = false;
    ScriptObject* self = ObjectOfValue(thisValue);
    // A prototype may be an instance of its own class (Object.prototype, Error.prototype), yet no
    // object is in its own prototype chain.
    if (ScriptObject* object = ObjectOfValue(argv[0]); object && self && object != self)
        for (ScriptTraits* traits = object->GetTraits(); traits && !found; traits = traits->GetParent()) {
            ScriptClass* owner = traits->IsClassTraits() ? nullptr : traits->GetClass();
            found = owner && owner->GetPrototype() == self;
        }
    result.SetBool(found);
}

void ObjectHasOwnProperty(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                    unsigned, const ScriptValue* argv)
{
    if (RefuseNullObjectThis(vm, thisValue)) return;
    ScriptObject* object = ObjectOfValue(thisValue);
    if (!object) {
        // Primitives keep no dynamic properties; their fixed ones come with their classes.
        ASString name(vm.GetStringManager());
        if (!argv[0].ToString(name)) return;
        const ScriptTraits* traits = vm.GetValueTraits(thisValue);
        result.SetBool(traits && traits->GetSlots().FindSlot(name, vm.GetPublicNamespace()) >= 0);
        return;
    }
    const Multiname name(vm.GetPublicNamespace(), argv[0]);
    ASString text(vm.GetStringManager());
    if (!argv[0].ToString(text)) return;
    if (ClassClass::IsSharedToString(*object, name, text)) return result.SetBool(false);
    bool has = object->HasProperty(name, false);
    if (has && object->GetDynamicProperties())
        if (const ScriptObject::DynamicProperty* property = object->GetDynamicProperties()->Find(text))
            has = !(property->Flags & ScriptObject::Property_Inherited) ||
                  (object->GetTraits() && object->GetTraits()->FindSlotIndex(name, text) >= 0);
    if (!vm.IsExceptionPending()) result.SetBool(has);
}

void ObjectPropertyIsEnumerable(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                          unsigned argc, const ScriptValue* argv)
{
    // Any number of arguments passes the row's check; the name is still required.
    if (argc == 0) {
        vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
        return;
    }
    if (thisValue.GetKind() == ScriptValue::Kind_Namespace) {
        ASString name(vm.GetStringManager());
        if (!argv[0].ToString(name)) return;
        const std::string_view text(name.ToCStr(), name.GetSize());
        result.SetBool(text == "prefix" || text == "uri");
        return;
    }
    ScriptObject* object = ObjectOfValue(thisValue);
    if (!object) return result.SetBool(false);
    ScriptTraits* traits = object->GetTraits();
    if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Array) {
        // Other names (-1, 1.5, "1.0") are the array's dynamic properties, looked up below.
        uint32_t index = 0;
        if (Multiname(vm.GetPublicNamespace(), argv[0]).GetElementIndex(index)) return result.SetBool(true);
    }
    ASString name(vm.GetStringManager());
    if (!argv[0].ToString(name)) return;
    if (traits && traits->GetSlots().FindSlot(name, vm.GetPublicNamespace()) >= 0) return result.SetBool(false);
    // A Dictionary keeps its entries, keyed by the values themselves, in a table of its own; for-in
    // lists every one of them.
    if (traits && !traits->IsClassTraits() && traits->GetTypeNumber() == ScriptTraits::Type_Dictionary) {
        const bool has = object->HasProperty(Multiname(vm.GetPublicNamespace(), argv[0]), false);
        if (!vm.IsExceptionPending()) result.SetBool(has);
        return;
    }
    const ScriptObject::DynamicProperty* property =
        object->GetDynamicProperties() ? object->GetDynamicProperties()->Find(name) : nullptr;
    result.SetBool(property && !(property->Flags & ScriptObject::Property_NotEnumerable));
}

void ObjectSetPropertyIsEnumerable(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&,
                             unsigned argc, const ScriptValue* argv)
{
    ScriptObject* object = ObjectOfValue(thisValue);
    if (!object) {
        vm.ThrowTypeError(ScriptError(ScriptError::NullObjectReference, vm));
        return;
    }
    ASString name(vm.GetStringManager());
    if (!argv[0].ToString(name)) return;
    const bool enumerable = argc < 2 || argv[1].ToBoolean();
    ScriptObject::DynamicProperty* property =
        object->GetDynamicProperties() ? object->GetDynamicProperties()->Find(name) : nullptr;
    if (!property) {
        vm.ThrowReferenceError(ScriptError(ScriptError::CannotCreateProperty, vm));
        return;
    }
    if (enumerable) property->Flags &= ~uint32_t(ScriptObject::Property_NotEnumerable);
    else property->Flags |= ScriptObject::Property_NotEnumerable;
}

// The class name of a value for "[object Name]".
const char* ObjectPrimitiveClassName(ScriptValue::Kind kind)
{
    switch (kind) {
    case ScriptValue::Kind_Boolean: return "Boolean";
    case ScriptValue::Kind_Int: return "int";
    case ScriptValue::Kind_UInt: return "uint";
    case ScriptValue::Kind_Number: return "Number";
    case ScriptValue::Kind_String: return "String";
    case ScriptValue::Kind_Namespace: return "Namespace";
    default: return "Object";
    }
}

void ObjectToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue*)
{
    ASString name(vm.GetStringManager());
    ScriptObject* object = ObjectOfValue(thisValue);
    uint64_t identifier = 0;
    if (FunctionClass::GetTextIdentifier(vm, thisValue, identifier)) {
        // Each function names itself apart from the others.
        char text[40];
        std::snprintf(text, sizeof(text), "Function-%" PRIx64, identifier);
        name = text;
    } else if (object && object->GetTraits()) {
        if (!VectorClass::ScriptName(object->GetTraits(), name, false)) object->GetTraits()->GetName(name);
    } else {
        name = ObjectPrimitiveClassName(thisValue.GetKind());
    }
    StringBuffer text;
    text.AppendString("[object ");
    text.AppendString(name.ToCStr(), intptr_t(name.GetSize()));
    text.AppendString("]");
    ASString out(vm.GetStringManager());
    out.AssignNode(vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
    result.AssignString(out);
}

void ObjectValueOf(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    result.Assign(thisValue);
}

constexpr MethodThunkEntry ObjectInstanceMethods[] = {
    {ObjectIsPrototypeOf, nullptr, "isPrototypeOf", ScriptVM::BuiltinNamespaceUri, MethodThunkEntry::Pack(0, 0, 1, 1)},
    {ObjectHasOwnProperty, nullptr, "hasOwnProperty", ScriptVM::BuiltinNamespaceUri, MethodThunkEntry::Pack(0, 0, 1, 1)},
    {ObjectPropertyIsEnumerable, nullptr, "propertyIsEnumerable", ScriptVM::BuiltinNamespaceUri,
     MethodThunkEntry::Pack(0, 0, 1, MethodThunkEntry::AnyArgumentCount)},
};

constexpr MethodThunkEntry ObjectPrototypeRows[] = {
    {ObjectIsPrototypeOf, nullptr, "isPrototypeOf", nullptr, MethodThunkEntry::Pack(0, 0, 1, 1)},
    {ObjectHasOwnProperty, nullptr, "hasOwnProperty", nullptr, MethodThunkEntry::Pack(0, 0, 1, 1)},
    {ObjectPropertyIsEnumerable, nullptr, "propertyIsEnumerable", nullptr,
     MethodThunkEntry::Pack(0, 0, 1, MethodThunkEntry::AnyArgumentCount)},
    {ObjectSetPropertyIsEnumerable, nullptr, "setPropertyIsEnumerable", nullptr, MethodThunkEntry::Pack(0, 0, 1, 2)},
    {ObjectToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {ObjectToString, nullptr, "toLocaleString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
    {ObjectValueOf, nullptr, "valueOf", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

ScriptClass* MakeObjectClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(ObjectClass));
    return block ? new (block) ObjectClass(collector, traits) : nullptr;
}

} // namespace

const ClassTypeDesc ObjectClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic, "Object", "",
                                          nullptr, ClassTypeDesc::NoInterfaces};
const ClassRegistration ObjectClass::Registration{&TypeDesc, nullptr, 0, 0, uint8_t(std::size(ObjectInstanceMethods)), 0,
                                                  nullptr, nullptr, ObjectInstanceMethods, nullptr};

ScriptClassTraits* ObjectClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, nullptr, MakeObjectClass);
    if (traits) vm.SetBuiltinClass(ScriptVM::Builtin::Object, traits);
    return traits;
}

void ObjectClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

void ObjectClass::Construct(ScriptValue& result, unsigned argc, const ScriptValue* argv, bool flag)
{
    // A native method taken on its own becomes a function object.
    if (argc >= 1 && argv[0].GetKind() == ScriptValue::Kind_Thunk) {
        ScriptVM& vm = *GetCollector()->GetVM();
        instance::ThunkFunction::Make(vm, *reinterpret_cast<const MethodThunkEntry*>(uintptr_t(argv[0].GetPrimaryBits())),
                                      result);
        if (result.IsNull())
            vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return;
    }
    if (argc >= 1 && !argv[0].IsUndefined() && !argv[0].IsNull()) {
        result.Assign(argv[0]);
        return;
    }
    ScriptClass::Construct(result, 0, nullptr, flag);
}

void ObjectClass::AddRows(ScriptVM& vm, ScriptObject& prototype, const MethodThunkEntry* rows, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        ASString name(vm.GetStringManager());
        name.AssignNode(vm.GetStringManager().CreateConstStringNode(rows[i].Name));
        ScriptValue thunk;
        thunk.SetRaw(ScriptValue::Kind_Thunk, uint64_t(uintptr_t(&rows[i])), 0);
        prototype.SetDynamicProperty(name, thunk, Mode_NotEnumerable);
    }
}

void ObjectClass::AddPrototypeMembers(ScriptObject& prototype)
{
    AddRows(*GetCollector()->GetVM(), prototype, ObjectPrototypeRows, unsigned(std::size(ObjectPrototypeRows)));
}

} // namespace Vantorium::Wqo
