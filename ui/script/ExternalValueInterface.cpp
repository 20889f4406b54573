#include "ui/script/ExternalValueInterface.h"

#include "ui/player/ASString.h"
#include "ui/player/ASStringManager.h"
#include "ui/player/ASStringNode.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptTraits.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/WideStringBuffer.h"
#include "ui/script/classes/Array.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace Vantorium::Wqo {

namespace {

ScriptObject* ObjectOf(uint64_t data) { return reinterpret_cast<ScriptObject*>(uintptr_t(data) & ~uintptr_t(2)); }

bool IsInstanceOfType(const ScriptObject* object, uint32_t first, uint32_t last)
{
    const ScriptTraits* traits = object ? object->GetTraits() : nullptr;
    return traits && !traits->IsClassTraits() && traits->GetTypeNumber() >= first && traits->GetTypeNumber() <= last;
}

// The name as the host gives it: public, '@' for an attribute.
struct HostName {
    HostName(ScriptVM& vm, const char* text) : Text(vm.GetStringManager())
    {
        Text = text ? text : "";
        Value = ScriptValue(Text);
        // The name takes a leading '@' as the attribute mark.
        Name = std::make_unique<Multiname>(vm.GetPublicNamespace(), Value);
    }
    ASString Text;
    ScriptValue Value;
    std::unique_ptr<Multiname> Name;
};

} // namespace

bool ExternalValueInterface::GetMember(uint64_t object, const char* name, ExternalValue* out)
{
    ScriptVM* vm = pRoot->GetVM();
    ScriptObject* target = ObjectOf(object);
    if (!vm || !target || !out) return false;
    HostName key(*vm, name);
    ScriptValue found;
    if (target->GetProperty(*key.Name, found) && !vm->IsExceptionPending()) {
        pRoot->ToExternalValue(found, *out);
        return true;
    }
    if (!IsInstanceOfType(target, ScriptMovieRoot::TraitsType_ContainerFirst, ScriptMovieRoot::TraitsType_DisplayLast)) {
        vm->OutputPendingError();
        out->Release();
        return false;
    }
    // A container's child of that name stands in for a missing property.
    ScriptObject* child = pRoot->FindChildScriptObject(target, key.Text.ToCStr());
    if (child) {
        pRoot->ToExternalValue(ScriptValue(child), *out);
        return true;
    }
    vm->ClearExceptionPending();
    out->Release();
    return false;
}

bool ExternalValueInterface::SetMember(uint64_t object, const char* name, const ExternalValue& value)
{
    ScriptVM* vm = pRoot->GetVM();
    ScriptObject* target = ObjectOf(object);
    if (!vm || !target) return false;
    HostName key(*vm, name);
    if (IsInstanceOfType(target, ScriptMovieRoot::TraitsType_ContainerFirst, ScriptMovieRoot::TraitsType_DisplayLast) &&
        pRoot->FindChildScriptObject(target, key.Text.ToCStr())) {
        char text[512];
        std::snprintf(text, sizeof text, "Property '%s' already exists as a DisplayObject. SetMember aborted.",
                      key.Text.ToCStr());
        pRoot->Output(ScriptOutputInterface::Kind_Error, text);
        return false;
    }
    ScriptValue converted;
    pRoot->FromExternalValue(value, converted);
    const bool set = target->SetProperty(*key.Name, converted) && !vm->IsExceptionPending();
    vm->OutputPendingError();
    return set;
}

bool ExternalValueInterface::SetElement(uint64_t array, uint32_t index, const ExternalValue& value)
{
    ScriptObject* target = ObjectOf(array);
    if (!pRoot->GetVM() || !IsInstanceOfType(target, ScriptTraits::Type_Array, ScriptTraits::Type_Array)) return false;
    ScriptValue converted;
    pRoot->FromExternalValue(value, converted);
    return static_cast<instance::Array*>(target)->Set(index, converted);
}

bool ExternalValueInterface::Invoke(uint64_t object, ExternalValue* result, const char* name, const ExternalValue* args,
                                    unsigned count)
{
    ScriptVM* vm = pRoot->GetVM();
    ScriptObject* target = ObjectOf(object);
    if (!vm || !target) return false;
    HostName key(*vm, name);
    const ScriptValue self(target);
    ScriptPropertyRef ref = vm->FindProperty(self, *key.Name, 0);
    if (!ref.IsFound()) {
        vm->ClearExceptionPending();
        return false;
    }
    ScriptValue method;
    if (!vm->GetPropertyValue(ref, method) || vm->IsExceptionPending()) {
        vm->OutputPendingError();
        return false;
    }
    std::vector<ScriptValue> arguments(count);
    for (unsigned i = 0; i < count; ++i) pRoot->FromExternalValue(args[i], arguments[i]);
    ScriptValue returned;
    vm->Execute(method, self, returned, count, count ? arguments.data() : nullptr);
    if (vm->IsExceptionPending()) {
        vm->OutputPendingError();
        return false;
    }
    if (result) pRoot->ToExternalValue(returned, *result);
    return true;
}

bool ExternalValueInterface::GotoLabeledFrame(uint64_t object, const char* label, bool stop)
{
    return pRoot->GotoLabeledFrame(ObjectOf(object), label, stop);
}

bool ExternalValueInterface::GetWorldMatrix(uint64_t object, float* matrix)
{
    return pRoot->GetWorldMatrix(ObjectOf(object), matrix);
}

void ExternalValueInterface::ObjectAddRef(ExternalValue* value, uint64_t data)
{
    switch (value->Type & ExternalValue::KeyMask & ~ExternalValue::RequestBit) {
    case ExternalValue::Type_String: reinterpret_cast<ASStringNode*>(uintptr_t(data))->AddRef(); break;
    case ExternalValue::Type_StringW: WideStringBuffer::FromUnits(data)->AddRef(); break;
    case ExternalValue::Type_Object:
    case ExternalValue::Type_Array:
    case ExternalValue::Type_DisplayObject:
    case ExternalValue::Type_Closure: ObjectOf(data)->AddRef(); break;
    default: break;
    }
}

void ExternalValueInterface::ReleaseData(ExternalValue* value, uint64_t data)
{
    switch (value->Type & ExternalValue::KeyMask & ~ExternalValue::RequestBit) {
    case ExternalValue::Type_String: reinterpret_cast<ASStringNode*>(uintptr_t(data))->Release(); break;
    case ExternalValue::Type_StringW: WideStringBuffer::FromUnits(data)->Release(); break;
    case ExternalValue::Type_Object:
    case ExternalValue::Type_Array:
    case ExternalValue::Type_DisplayObject:
    case ExternalValue::Type_Closure: ObjectOf(data)->Release(); break;
    default: break;
    }
}

} // namespace Vantorium::Wqo
