#include "ui/script/ScriptInteractiveObject.h"

#include "ui/player/InteractiveObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/FocusEvent.h"

namespace Vantorium::Wqo {

ScriptInteractiveObject::ScriptInteractiveObject(DisplayObjectBase* display, ScriptMovieRoot* root)
    : ScriptDisplayObject(display, root)
{
    if (InteractiveObject* io = GetInteractive()) io->SetTabIndex(-1);
}

InteractiveObject* ScriptInteractiveObject::GetInteractive() const
{
    if (!pDisplay) return nullptr;
    switch (pDisplay->GetObjectType()) {
    case DisplayObjectBase::Type_Sprite:
    case DisplayObjectBase::Type_Button:
    case DisplayObjectBase::Type_TextField: return static_cast<InteractiveObject*>(pDisplay);
    default: return nullptr;
    }
}

namespace {

ScriptObject* ScriptObjectOf(DisplayObjectBase* display)
{
    ScriptDisplayObject* peer = display ? ScriptDisplayObject::Of(display) : nullptr;
    return peer ? peer->GetScriptObject() : nullptr;
}

} // namespace

void ScriptInteractiveObject::DispatchFocusChange(bool gained, DisplayObjectBase* related, unsigned controller)
{
    ScriptVM* vm = GetVM();
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    if (!vm || !dispatcher) return;
    ASString type(vm->GetStringManager());
    type = gained ? "focusIn" : "focusOut";
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateFocusEvent(*vm, made, type, ScriptObjectOf(related), int32_t(controller), false, 0)) return;
    if (auto* event = dynamic_cast<instance::Event*>(made.Get())) dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
}

bool ScriptInteractiveObject::DispatchFocusChanging(DisplayObjectBase* related, unsigned controller, bool byKey,
                                                    uint32_t keyCode, bool shift)
{
    ScriptVM* vm = GetVM();
    ScriptPtr<ScriptObject> self(GetScriptObject());
    auto* dispatcher = dynamic_cast<instance::EventDispatcher*>(self.Get());
    if (!vm || !dispatcher) return true;
    ASString type(vm->GetStringManager());
    type = byKey ? "keyFocusChange" : "mouseFocusChange";
    ScriptPtr<ScriptObject> made;
    if (!EventDispatcherClass::CreateFocusEvent(*vm, made, type, ScriptObjectOf(related), int32_t(controller),
                                                byKey && shift, byKey ? keyCode : 0))
        return true;
    auto* event = dynamic_cast<instance::Event*>(made.Get());
    if (!event) return true;
    event->SetFlag(instance::Event::Flag_Cancelable, true);
    dispatcher->Dispatch(*event, pDisplay);
    ReportPending(nullptr);
    return !event->HasFlag(instance::Event::Flag_DefaultPrevented);
}

bool ScriptInteractiveObject::IsTabEnabledByDefault() const
{
    const InteractiveObject* io = GetInteractive();
    return io && io->GetTabIndex() > 0;
}

bool ScriptInteractiveObject::IsTabEnabled() const
{
    const InteractiveObject* io = GetInteractive();
    if (!io || !io->GetVisible()) return false;
    if (io->HasInputFlag(IOFlag_TabEnabledSet)) return io->HasInputFlag(IOFlag_TabEnabled) && !RefusesDecidedTab();
    return IsTabEnabledByDefault();
}

} // namespace Vantorium::Wqo
