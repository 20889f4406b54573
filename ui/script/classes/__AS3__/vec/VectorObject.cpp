#include "ui/script/classes/__AS3__/vec/VectorObject.h"

#include "ui/script/Multiname.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/VectorClass.h"

#include <initializer_list>

namespace Vantorium::Wqo::instance {

namespace {

// Index names: whole non-negative numbers and texts such as "01" or "1.000"; "-1", "1.5" and "2x"
// are ordinary names.
bool IndexName(const Multiname& name, uint32_t& index) { return name.GetArrayIndex(index); }

} // namespace

VectorObject* VectorObject::FromValue(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    auto* object = static_cast<ScriptObject*>(value.GetObject());
    // Told by the class record: the generic Vector's instances and the vector classes' class
    // objects carry type 11 too, and hold no element store.
    const ScriptTraits* traits = object->GetTraits();
    if (!traits || traits->IsClassTraits() || traits->GetTypeNumber() != ScriptTraits::Type_Vector) return nullptr;
    const ClassTypeDesc* desc = traits->GetTypeDesc();
    for (const ClassTypeDesc* typed : {&VectorClass::IntTypeDesc, &VectorClass::UIntTypeDesc,
                                       &VectorClass::DoubleTypeDesc, &VectorClass::StringTypeDesc,
                                       &VectorClass::ObjectTypeDesc})
        if (desc == typed) return static_cast<VectorObject*>(object);
    return nullptr;
}

VectorObject* VectorObject::FromThis(ScriptVM& vm, const ScriptValue& thisValue)
{
    if (VectorObject* vector = FromValue(thisValue)) return vector;
    vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return nullptr;
}

bool VectorObject::GetProperty(const Multiname& name, ScriptValue& out)
{
    uint32_t index;
    if (!IndexName(name, index)) return Object::GetProperty(name, out);
    return GetStorage().ReadElement(index, out);
}

bool VectorObject::SetProperty(const Multiname& name, const ScriptValue& value)
{
    uint32_t index;
    if (IndexName(name, index)) return GetStorage().WriteElement(index, value);
    if (AcceptsDynamicNames()) return Object::SetProperty(name, value);
    // Fixed members (the length and fixed setters) are written as on any object; only new
    // names are refused.
    ScriptVM* vm = GetCollector()->GetVM();
    ScriptPropertyRef fixed;
    if (FindObjectProperty(fixed, name, Find_Write) && fixed.GetSlotRecord()) return Object::SetProperty(name, value);
    if (vm && !vm->IsExceptionPending()) vm->ThrowReferenceError(ScriptError(ScriptError::CannotCreateProperty, *vm));
    return false;
}

bool VectorObject::HasProperty(const Multiname& name, bool checkPrototypes)
{
    uint32_t index;
    if (IndexName(name, index)) return GetStorage().HasElement(index);
    return Object::HasProperty(name, checkPrototypes);
}

bool VectorObject::DeleteProperty(const Multiname& name)
{
    uint32_t index;
    if (IndexName(name, index)) return GetStorage().DeleteElement(index);
    return Object::DeleteProperty(name);
}

void VectorObject::InitInstance(unsigned argc, const ScriptValue* argv)
{
    if (argc >= 1) {
        uint32_t length = 0;
        if (!argv[0].ToUInt32(length)) return;
        if (!GetStorage().SetLength(length)) return;
    }
    if (argc >= 2) GetStorage().SetFixed(argv[1].ToBoolean());
}

// Cursor 0 starts, cursor c > 0 stands after index c - 1; a vector emptied during the loop ends
// it at the next step.
uint32_t VectorObject::GetNextPropertyIndex(uint32_t index)
{
    const uint32_t length = GetStorage().GetLength();
    if (index == 0) return length != 0 ? 1 : 0;
    return index < length ? index + 1 : 0;
}

void VectorObject::GetNextPropertyName(ScriptValue& out, uint32_t index)
{
    if (index == 0) out.SetUndefined();
    else out.SetUInt32(index - 1);
}

void VectorObject::GetNextPropertyValue(ScriptValue& out, uint32_t index)
{
    if (index == 0 || index > GetStorage().GetLength()) return out.SetUndefined();
    GetStorage().GetValue(index - 1, out);
}

} // namespace Vantorium::Wqo::instance
