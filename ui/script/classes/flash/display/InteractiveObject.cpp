#include "ui/script/classes/flash/display/InteractiveObject.h"

#include "ui/player/InteractiveObject.h"
#include "ui/script/ScriptInteractiveObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

void InteractiveObject::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    DisplayObject::ForEachChild(collector, visitor);
    if (ContextMenu) visitor(collector, reinterpret_cast<ScriptCollectable**>(ContextMenu.GetWordAddress()));
}

Wqo::InteractiveObject* InteractiveObject::GetInteractive() const
{
    DisplayObjectBase* d = GetDisplayObject();
    return d && d->IsInteractive() ? static_cast<Wqo::InteractiveObject*>(d) : nullptr;
}

} // namespace instance

void DispatchChangeEvent(ScriptVM& vm, instance::DisplayObject& object, const char* type)
{
    ASString name(vm.GetStringManager());
    name = type;
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateEvent(vm, name, true, false, made)) return;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) object.Dispatch(*event, object.GetDisplayObject());
}

bool ReadTriState(const Wqo::InteractiveObject& io, uint32_t valueBit, uint32_t setBit, bool unset)
{
    return io.HasInputFlag(setBit) ? io.HasInputFlag(valueBit) : unset;
}

void WriteTriState(Wqo::InteractiveObject& io, uint32_t valueBit, uint32_t setBit, bool value)
{
    io.SetInputFlag(setBit);
    io.SetInputFlag(valueBit, value);
}

namespace InteractiveObjectMembers {

using instance::InteractiveObject;

#define ORV_IO_THIS                                                                                                    \
    InteractiveObject* self = NativeThis<InteractiveObject>(vm, thisValue);                                            \
    if (!self) return;                                                                                                 \
    Wqo::InteractiveObject* io = self->GetInteractive();                                                               \
    if (!io) return

void ContextMenuGet(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* self = NativeThis<InteractiveObject>(vm, thisValue);
    if (!self) return;
    if (self->ContextMenu) result = ScriptValue(self->ContextMenu.Get());
    else result.SetNull();
}
void ContextMenuSet(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* self = NativeThis<InteractiveObject>(vm, thisValue);
    if (!self) return;
    const ScriptValue& value = argv[0];
    if (value.IsNull()) {
        self->ContextMenu.Reset();
        return;
    }
    if (!value.IsObjectKind() || value.GetKind() == ScriptValue::Kind_Class || !value.GetObject()) {
        vm.ThrowTypeError(ScriptError(ScriptError::CheckTypeFailed, vm));
        return;
    }
    self->ContextMenu.SetPtr(static_cast<ScriptObject*>(value.GetObject()));
}

void DoubleClickEnabledGet(ORV_EVENT_THUNK_ARGS)
{
    InteractiveObject* self = NativeThis<InteractiveObject>(vm, thisValue);
    if (!self) return;
    auto* peer = dynamic_cast<ScriptInteractiveObject*>(self->GetPeer());
    result.SetBool(peer && (peer->GetInteractiveFlags() & ScriptInteractiveObject::Interactive_DoubleClick));
}
void DoubleClickEnabledSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    InteractiveObject* self = NativeThis<InteractiveObject>(vm, thisValue);
    if (!self) return;
    if (auto* peer = dynamic_cast<ScriptInteractiveObject*>(self->GetPeer()))
        peer->SetInteractiveFlag(ScriptInteractiveObject::Interactive_DoubleClick, value);
}

void FocusRectGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_IO_THIS;
    if (!io->HasInputFlag(IOFlag_FocusRect) && !io->HasInputFlag(IOFlag_FocusRectSet)) return result.SetNull();
    result.SetBool(io->HasInputFlag(IOFlag_FocusRect));
}
void FocusRectSet(ORV_EVENT_THUNK_ARGS)
{
    const ScriptValue value = argv[0];
    ORV_IO_THIS;
    if (value.IsUndefined()) {
        io->SetInputFlag(IOFlag_FocusRect | IOFlag_FocusRectSet, false);
        return;
    }
    WriteTriState(*io, IOFlag_FocusRect, IOFlag_FocusRectSet, value.ToBoolean());
}

void MouseEnabledGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_IO_THIS;
    result.SetBool(!io->HasInputFlag(IOFlag_MouseDisabled));
}
void MouseEnabledSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_IO_THIS;
    io->SetInputFlag(IOFlag_MouseDisabled, !value);
}

void TabEnabledGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_IO_THIS;
    // Never set, the property follows buttonMode: a sprite acting as a button takes the Tab focus.
    const ScriptDisplayObject* peer = self->GetPeer();
    result.SetBool(ReadTriState(*io, IOFlag_TabEnabled, IOFlag_TabEnabledSet, peer && peer->IsButtonMode()));
}
void TabEnabledSet(ORV_EVENT_THUNK_ARGS)
{
    const bool value = argv[0].ToBoolean();
    ORV_IO_THIS;
    WriteTriState(*io, IOFlag_TabEnabled, IOFlag_TabEnabledSet, value);
    DispatchChangeEvent(vm, *self, "tabEnabledChange");
}

void TabIndexGet(ORV_EVENT_THUNK_ARGS)
{
    ORV_IO_THIS;
    result.SetInt32(io->GetTabIndex());
}
void TabIndexSet(ORV_EVENT_THUNK_ARGS)
{
    int32_t value = 0;
    if (!argv[0].ToInt32(value)) return;
    ORV_IO_THIS;
    io->SetTabIndex(int16_t(uint16_t(uint32_t(value) & 0xFFFF)));
    DispatchChangeEvent(vm, *self, "tabIndexChange");
}

constexpr MethodThunkEntry Methods[] = {
    {ContextMenuGet, nullptr, "contextMenu", nullptr, RowGetter},
    {ContextMenuSet, nullptr, "contextMenu", nullptr, RowSetter},
    {DoubleClickEnabledGet, nullptr, "doubleClickEnabled", nullptr, RowGetter},
    {DoubleClickEnabledSet, nullptr, "doubleClickEnabled", nullptr, RowSetter},
    {FocusRectGet, nullptr, "focusRect", nullptr, RowGetter},
    {FocusRectSet, nullptr, "focusRect", nullptr, RowSetter},
    {MouseEnabledGet, nullptr, "mouseEnabled", nullptr, RowGetter},
    {MouseEnabledSet, nullptr, "mouseEnabled", nullptr, RowSetter},
    {TabEnabledGet, nullptr, "tabEnabled", nullptr, RowGetter},
    {TabEnabledSet, nullptr, "tabEnabled", nullptr, RowSetter},
    {TabIndexGet, nullptr, "tabIndex", nullptr, RowGetter},
    {TabIndexSet, nullptr, "tabIndex", nullptr, RowSetter},
};

} // namespace InteractiveObjectMembers

const ClassTypeDesc InteractiveObjectClass::TypeDesc{SealedClass, "InteractiveObject", "flash.display",
                                                     &DisplayObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_DISPLAY_REGISTRATION(InteractiveObjectClass, instance::InteractiveObject,
                         instance::DisplayObject::Type_InteractiveObject, InteractiveObjectMembers::Methods);

} // namespace Vantorium::Wqo
