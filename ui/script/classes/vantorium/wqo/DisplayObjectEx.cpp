// vantorium.wqo.DisplayObjectEx: renderer data of a display object (a text, a float and a
// disable-batching flag in a user-data state of its render node, made on the first write). A null
// object changes nothing and reads as false, null or NaN.
#include "ui/player/DisplayObjectBase.h"
#include "ui/render/core/TreeNode.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cmath>
#include <iterator>

namespace Vantorium::Wqo {

DisplayObjectBase* DisplayObjectArgument(ScriptVM& vm, const ScriptValue& value)
{
    if (value.IsNull() || value.IsUndefined()) return nullptr;
    DisplayObjectBase* display =
        value.IsObjectKind() ? DisplayObjectOfTarget(static_cast<ScriptObject*>(value.GetObject())) : nullptr;
    if (!display) vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
    return display;
}

namespace DisplayObjectExMembers {

Render::TreeNode* NodeOf(ScriptVM& vm, const ScriptValue& value)
{
    DisplayObjectBase* display = DisplayObjectArgument(vm, value);
    return display ? display->GetRenderNode() : nullptr;
}

void DisableBatching(ORV_EVENT_THUNK_ARGS)
{
    const bool disable = argv[1].ToBoolean();
    if (Render::TreeNode* node = NodeOf(vm, argv[0])) node->SetUserDataFlag(disable ? 1 : 0);
}

void IsBatchingDisabled(ORV_EVENT_THUNK_ARGS)
{
    Render::TreeNode* node = NodeOf(vm, argv[0]);
    result.SetBool(node && node->GetUserDataFlag() != 0);
}

void SetRendererString(ORV_EVENT_THUNK_ARGS)
{
    ASString text(vm.GetStringManager());
    if (!argv[1].IsNull() && !argv[1].ToString(text)) return;
    if (Render::TreeNode* node = NodeOf(vm, argv[0])) node->SetUserDataString(argv[1].IsNull() ? nullptr : text.ToCStr());
}

void GetRendererString(ORV_EVENT_THUNK_ARGS)
{
    Render::TreeNode* node = NodeOf(vm, argv[0]);
    const char* text = node ? node->GetUserDataString() : nullptr;
    if (!text) return result.SetNull();
    ASString out(vm.GetStringManager());
    out = text;
    result = ScriptValue(out);
}

void SetRendererFloat(ORV_EVENT_THUNK_ARGS)
{
    double value = 0;
    if (!argv[1].ToNumber(value)) return;
    if (Render::TreeNode* node = NodeOf(vm, argv[0])) node->SetUserDataFloat(float(value));
}

void GetRendererFloat(ORV_EVENT_THUNK_ARGS)
{
    Render::TreeNode* node = NodeOf(vm, argv[0]);
    result.SetNumber(node ? double(node->GetUserDataFloat()) : std::nan(""));
}

constexpr MethodThunkEntry ClassMethods[] = {
    {DisableBatching, nullptr, "disableBatching", nullptr, RowMethod(2, 2)},
    {IsBatchingDisabled, nullptr, "isBatchingDisabled", nullptr, RowMethod(1, 1)},
    {SetRendererString, nullptr, "setRendererString", nullptr, RowMethod(2, 2)},
    {GetRendererString, nullptr, "getRendererString", nullptr, RowMethod(1, 1)},
    {SetRendererFloat, nullptr, "setRendererFloat", nullptr, RowMethod(2, 2)},
    {GetRendererFloat, nullptr, "getRendererFloat", nullptr, RowMethod(1, 1)},
};

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, DisplayObjectExClass::Registration, vm.GetObjectTraits(), ScriptClass::MakePlain);
}

} // namespace DisplayObjectExMembers

const ClassTypeDesc DisplayObjectExClass::TypeDesc{SealedClass, "DisplayObjectEx", "vantorium.wqo", &ObjectClass::TypeDesc,
                                                   ClassTypeDesc::NoInterfaces};
const ClassRegistration DisplayObjectExClass::Registration{&TypeDesc,
                                                           DisplayObjectExMembers::Factory,
                                                           uint8_t(std::size(DisplayObjectExMembers::ClassMethods)),
                                                           0,
                                                           0,
                                                           0,
                                                           DisplayObjectExMembers::ClassMethods,
                                                           nullptr,
                                                           nullptr,
                                                           nullptr};

} // namespace Vantorium::Wqo
