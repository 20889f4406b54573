#include "ui/script/classes/ErrorClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptClassTraits.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Error.h"
#include "ui/script/classes/ErrorInstanceTraits.h"
#include "ui/script/classes/ObjectClass.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

instance::Error* ErrorOfThis(const ScriptValue& thisValue)
{
    if (!thisValue.IsObjectKind() || !thisValue.GetObject()) return nullptr;
    auto* object = static_cast<ScriptObject*>(thisValue.GetObject());
    for (const ScriptTraits* t = object->GetTraits(); t; t = t->GetParent())
        if (!t->IsClassTraits() && t->GetInstanceSize() >= sizeof(instance::Error) &&
            dynamic_cast<const ErrorInstanceTraits*>(t))
            return static_cast<instance::Error*>(object);
    return nullptr;
}

void ErrorRaise1001(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned,
                    const ScriptValue*)
{
    vm.ThrowError(ScriptError(ScriptError::MethodNotImplemented, vm));
}

void ErrorGetId(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                const ScriptValue*)
{
    if (instance::Error* error = ErrorOfThis(thisValue)) return result.SetInt32(error->ErrorId);
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
}

void ErrorGetStackTrace(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                        unsigned, const ScriptValue*)
{
    if (!ErrorOfThis(thisValue)) return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    // No stack is kept: the fixed text.
    ASString text(vm.GetStringManager());
    text = "null";
    result.AssignString(text);
}

void ErrorToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                   const ScriptValue*)
{
    ASString name(vm.GetStringManager());
    name = "Error";
    auto* object = thisValue.IsObjectKind() ? static_cast<ScriptObject*>(thisValue.GetObject()) : nullptr;
    instance::Error* error = ErrorOfThis(thisValue);
    // An error names itself by its name property, which scripts may set (a subclass that sets
    // none keeps its native base's name); a null name reads "null".
    if (error) name = error->Name ? ASString(error->Name) : ASString(vm.GetStringManager().CreateConstStringNode("null"));
    else if (object && object->GetTraits()) {
        // A prototype of an error class names its class by its name property.
        ASString key(vm.GetStringManager());
        key = "name";
        ScriptValue keyValue;
        keyValue.AssignString(key);
        ScriptValue named;
        if (object->GetProperty(Multiname(vm.GetPublicNamespace(), keyValue), named) &&
            named.GetKind() == ScriptValue::Kind_String && named.GetStringNode())
            name = ASString(named.GetStringNode());
        else if (vm.IsExceptionPending()) return;
        else object->GetTraits()->GetName(name);
    }
    StringBuffer text;
    text.AppendString(name.ToCStr(), intptr_t(name.GetSize()));
    if (error && error->Message && error->Message->Size != 0) {
        text.AppendString(": ");
        text.AppendString(error->Message->pData, intptr_t(error->Message->Size));
    }
    ASString out(vm.GetStringManager());
    out.AssignNode(vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
    result.AssignString(out);
}

constexpr MethodThunkEntry ErrorClassMethods[] = {
    {ErrorRaise1001, nullptr, "getErrorMessage", nullptr, MethodThunkEntry::Pack(0, 0, 1, 1)},
    {ErrorRaise1001, nullptr, "throwError", nullptr, MethodThunkEntry::Pack(0, 0, 0, MethodThunkEntry::AnyArgumentCount)},
};
constexpr MethodThunkEntry ErrorInstanceMethods[] = {
    {ErrorGetId, nullptr, "errorID", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {ErrorGetStackTrace, nullptr, "getStackTrace", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};
constexpr MethodThunkEntry ErrorPrototypeRows[] = {
    {ErrorToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, 0, 0, 0)},
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry ErrorInstanceMembers[] = {
    {"message", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::Error, Message)), 0, SlotMemberEntry::Type_String, false)},
    {"name", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::Error, Name)), 0, SlotMemberEntry::Type_String, false)},
};
#pragma GCC diagnostic pop

ScriptClass* MakeErrorClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(ErrorClass));
    return block ? new (block) ErrorClass(collector, traits) : nullptr;
}

ScriptInstanceTraits* MakeErrorInstanceTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                              ScriptTraits* parent)
{
    return new (memory) ErrorInstanceTraits(vm, registration, parent);
}

// The factory of record I: the parent class first (through the VM's lookup), then this class.
template <unsigned I> void ErrorFactory(ScriptVM& vm, ScriptTraits*& out)
{
    const ClassRegistration& record = ErrorClass::Registrations[I];
    ScriptClassTraits* parent = vm.FindParentClassTraits(record, vm.GetDefaultDomain());
    ScriptNamedTraits* parentInstance = parent ? parent->GetInstanceTraits() : vm.GetObjectTraits();
    out = parentInstance ? ScriptClassTraits::BuildNative(vm, record, parentInstance, MakeErrorClass, nullptr, 0,
                                                          MakeErrorInstanceTraits, sizeof(ErrorInstanceTraits))
                         : nullptr;
}

constexpr uint32_t ErrorFlags = ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Dynamic;
const ClassTypeDesc* const Base = &ErrorClass::TypeDescs[ErrorClass::Error];

template <unsigned I> constexpr ClassRegistration Subclass()
{
    return {&ErrorClass::TypeDescs[I], ErrorFactory<I>, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
}

} // namespace

const ClassTypeDesc ErrorClass::TypeDescs[RecordCount] = {
    {ErrorFlags, "Error", "", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "DefinitionError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "EvalError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "RangeError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "ReferenceError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "SecurityError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "SyntaxError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "TypeError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "URIError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "VerifyError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "UninitializedError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "ArgumentError", "", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "IllegalOperationError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "InvalidSWFError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "IOError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "EOFError", "flash.errors", &ErrorClass::TypeDescs[ErrorClass::IOError], ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "MemoryError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "ScriptTimeoutError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
    {ErrorFlags, "StackOverflowError", "flash.errors", Base, ClassTypeDesc::NoInterfaces},
};

const ClassRegistration ErrorClass::Registrations[RecordCount] = {
    {&TypeDescs[Error], ErrorFactory<Error>, uint8_t(std::size(ErrorClassMethods)), 0,
     uint8_t(std::size(ErrorInstanceMethods)), uint8_t(std::size(ErrorInstanceMembers)), ErrorClassMethods, nullptr,
     ErrorInstanceMethods, ErrorInstanceMembers},
    Subclass<DefinitionError>(),
    Subclass<EvalError>(),
    Subclass<RangeError>(),
    Subclass<ReferenceError>(),
    Subclass<SecurityError>(),
    Subclass<SyntaxError>(),
    Subclass<TypeError>(),
    Subclass<URIError>(),
    Subclass<VerifyError>(),
    Subclass<UninitializedError>(),
    Subclass<ArgumentError>(),
    Subclass<IllegalOperationError>(),
    Subclass<InvalidSWFError>(),
    Subclass<IOError>(),
    Subclass<EOFError>(),
    Subclass<MemoryError>(),
    Subclass<ScriptTimeoutError>(),
    Subclass<StackOverflowError>(),
};

void ErrorClass::Call(const ScriptValue&, ScriptValue& result, unsigned argc, const ScriptValue* argv)
{
    Construct(result, argc, argv, false);
}

ScriptObject* ErrorClass::MakePrototype()
{
    // Error's own prototype is an error object; its subclasses' are plain objects.
    if (GetInstanceTraits() && GetParentClass() && GetParentClass()->GetInstanceTraits() &&
        !GetParentClass()->GetInstanceTraits()->IsClassTraits() &&
        GetParentClass()->GetInstanceTraits() != GetCollector()->GetVM()->GetObjectTraits())
        return ScriptClass::MakePrototype();
    ScriptValue made;
    if (ScriptNamedTraits* traits = GetInstanceTraits()) traits->MakeObject(made);
    if (made.IsNull() || made.IsUndefined()) return nullptr;
    auto* object = static_cast<ScriptObject*>(made.GetObject());
    object->AddRef();
    return object;
}

void ErrorClass::AddPrototypeMembers(ScriptObject& prototype)
{
    // A subclass's prototype, a plain object, carries the class's name as its name property; the
    // nearest class's rows come last and so name it.
    if (!ErrorOfThis(ScriptValue(&prototype))) {
        ASString key(GetCollector()->GetVM()->GetStringManager());
        key = "name";
        ASString className(GetCollector()->GetVM()->GetStringManager());
        if (ScriptClassTraits* traits = GetClassTraits()) traits->GetName(className);
        ScriptValue value;
        value.AssignString(className);
        prototype.SetDynamicProperty(key, value, Mode_NotEnumerable);
    }
    if (GetParentClass() && GetParentClass()->GetInstanceTraits() == GetCollector()->GetVM()->GetObjectTraits())
        ObjectClass::AddRows(*GetCollector()->GetVM(), prototype, ErrorPrototypeRows,
                             unsigned(std::size(ErrorPrototypeRows)));
    else
        CopyMethodsToPrototype(prototype);
}

} // namespace Vantorium::Wqo
