#include "ui/script/classes/ClassClass.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptNamedTraits.h"
#include "ui/script/ScriptSlotRecord.h"
#include "ui/script/ScriptVTable.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/VectorClass.h"

#include <new>

namespace Vantorium::Wqo {

namespace {

// The class object a class-side member runs on: getters receive it as an object, calls as a class.
ScriptClass* ClassOfThis(const ScriptValue& thisValue)
{
    if (!thisValue.IsObjectKind() || !thisValue.GetObject()) return nullptr;
    auto* object = static_cast<ScriptObject*>(thisValue.GetObject());
    return object->GetTraits() && object->GetTraits()->IsClassTraits() ? static_cast<ScriptClass*>(object) : nullptr;
}

void ClassPrototype(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                    const ScriptValue*)
{
    if (ScriptClass* c = ClassOfThis(thisValue)) result.AssignObject(c->GetPrototype());
    else result.SetUndefined();
}

// The number of parameters the class's constructor declares: Date's seven parts, Namespace's and
// QName's two, one for any other class.
void ClassLength(const MethodThunkEntry&, ScriptVM&, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                 const ScriptValue*)
{
    int32_t length = 1;
    if (ScriptClass* c = ClassOfThis(thisValue); c && c->GetInstanceTraits()) {
        switch (c->GetInstanceTraits()->GetTypeNumber()) {
        case ScriptTraits::Type_Date: length = 7; break;
        case ScriptTraits::Type_Namespace:
        case ScriptTraits::Type_QName: length = 2; break;
        default: break;
        }
    }
    result.SetInt32(length);
}

void ClassToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                   const ScriptValue*)
{
    ASString name(vm.GetStringManager());
    if (ScriptClass* c = ClassOfThis(thisValue)) {
        if (!VectorClass::ScriptName(c->GetClassTraits(), name, false)) c->GetClassTraits()->GetName(name);
    }
    else name = "Object";
    StringBuffer text;
    text.AppendString("[class ");
    text.AppendString(name.ToCStr(), intptr_t(name.GetSize()));
    text.AppendString("]");
    ASString out(vm.GetStringManager());
    out.AssignNode(vm.GetStringManager().CreateStringNode(text.ToCStr(), text.GetSize()));
    result.AssignString(out);
}

// The owner of the rows that every class object has: no class name, no package.
constexpr ClassTypeDesc ClassProtocolDesc{ClassTypeDesc::Flag_Native, "", "", nullptr, ClassTypeDesc::NoInterfaces};
constexpr MethodThunkEntry ClassProtocolRows[] = {
    {ClassPrototype, &ObjectClass::TypeDesc, "prototype", nullptr,
     MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {ClassLength, nullptr, "length", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Getter, 0, 0)},
    {ClassToString, nullptr, "toString", nullptr, MethodThunkEntry::Pack(0, MethodThunkEntry::Member_Method, 0, 0)},
};

ScriptClass* MakeClassClass(ScriptCycleCollector* collector, ScriptClassTraits* traits)
{
    void* block = ScriptCollectable::AllocObject(collector, sizeof(ClassClass));
    return block ? new (block) ClassClass(collector, traits) : nullptr;
}

ScriptClassTraits* MakeClassClassTraits(void* memory, ScriptVM& vm, const ClassRegistration& registration,
                                        ScriptClassTraits* parent)
{
    return new (memory) ClassClassTraits(vm, registration, parent);
}

} // namespace

const ClassTypeDesc ClassClass::TypeDesc{ClassTypeDesc::Flag_Native | ClassTypeDesc::Flag_Final, "Class", "",
                                         &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ClassClass::Registration{&TypeDesc, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};

ScriptClassTraits* ClassClass::Create(ScriptVM& vm)
{
    ScriptClassTraits* traits = ScriptClassTraits::BuildNative(vm, Registration, vm.GetObjectTraits(), MakeClassClass,
                                                               MakeClassClassTraits, sizeof(ClassClassTraits));
    if (traits) vm.SetBuiltinClass(ScriptVM::Builtin::Class, traits);
    return traits;
}

bool ClassClass::AddClassProtocol(ScriptClassTraits& traits)
{
    const ClassRegistration& object = ObjectClass::Registration;
    return traits.BindMethodRows(object.InstanceMethods, object.InstanceMethodCount, object.TypeDesc) &&
           traits.BindMethodRows(ClassProtocolRows, unsigned(std::size(ClassProtocolRows)), &ClassProtocolDesc);
}

bool ClassClass::IsSharedToString(ScriptObject& classObject, const Multiname& name, const ASString& text)
{
    ScriptTraits* traits = classObject.GetTraits();
    if (!traits || !traits->IsClassTraits()) return false;
    const int64_t index = traits->FindSlotIndex(name, text);
    if (index < 0) return false;
    const ScriptSlotRecord* record = traits->GetSlots().GetRecord(index);
    const ScriptVTable* table = traits->GetVTable();
    if (!record || record->GetKind() != ScriptSlotRecord::Kind_Method || !table || record->GetOffset() < 0 ||
        size_t(record->GetOffset()) >= table->GetSize())
        return false;
    const ScriptValue& entry = table->GetEntry(size_t(record->GetOffset()));
    return entry.GetKind() == ScriptValue::Kind_Thunk &&
           reinterpret_cast<const MethodThunkEntry*>(uintptr_t(entry.GetPrimaryBits())) == &ClassProtocolRows[2];
}

bool ClassClassTraits::Coerce(const ScriptValue& value, ScriptValue& out)
{
    out.Assign(value);
    return true;
}

} // namespace Vantorium::Wqo
