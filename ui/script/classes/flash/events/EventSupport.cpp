#include "ui/script/classes/flash/events/EventSupport.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/DisplayObjectBase.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/classes/Array.h"

namespace Vantorium::Wqo {

void ReportNotImplemented(ScriptVM& vm, const char* member)
{
    StringBuffer text;
    text.AppendString("The method ");
    text.AppendString(member);
    text.AppendString("() is not implemented\n");
    vm.Output(ScriptOutputInterface::Kind_Warning, text.ToCStr());
}

bool TargetInverseMatrix(ScriptObject* target, Render::Matrix2x4& inverse)
{
    inverse = Render::Matrix2x4();
    DisplayObjectBase* display = DisplayObjectOfTarget(target);
    if (!display) return false;
    Render::Matrix2x4 world;
    display->GetWorldMatrix(&world);
    inverse.SetInverse(world);
    return true;
}

bool IsInteractiveObject(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return false;
    const ScriptTraits* traits = static_cast<ScriptObject*>(value.GetObject())->GetTraits();
    if (!traits || traits->IsClassTraits()) return false;
    const uint32_t type = traits->GetTypeNumber();
    return type == 18 || (type >= 23 && type <= 28);
}

void SetRelatedObjectArgument(ScriptVM& vm, ScriptPtr<ScriptObject>& field, unsigned argc, const ScriptValue* argv)
{
    const ScriptValue& value = argc > 0 ? argv[0] : ScriptValue::GetUndefined();
    if (value.IsUndefined() || value.IsNull()) return field.Reset();
    if (!IsInteractiveObject(value)) return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    field.SetPtr(static_cast<ScriptObject*>(value.GetObject()));
}

void SetArrayArgument(ScriptVM& vm, ScriptPtr<ScriptObject>& field, const ScriptValue& value)
{
    if (value.IsUndefined() || value.IsNull()) return field.Reset();
    auto* list = value.IsObjectKind() && value.GetKind() != ScriptValue::Kind_Class && value.GetObject()
                     ? dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(value.GetObject()))
                     : nullptr;
    if (!list) return vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    field.SetPtr(list);
}

void SetRelatedObjectLenient(ScriptPtr<ScriptObject>& field, const ScriptValue& value)
{
    field.Reset();
    if (IsInteractiveObject(value)) field.SetPtr(static_cast<ScriptObject*>(value.GetObject()));
}

} // namespace Vantorium::Wqo
