// flash.events.ContextMenuEvent: an event with the object the menu was opened over and the one
// that owns the menu (the fourth and fifth constructor arguments, kept only when they are
// interactive objects); cloned as a ContextMenuEvent with both.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class ContextMenuEvent : public Event {
public:
    ContextMenuEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        Event::ForEachChild(collector, visitor);
        if (MouseTarget) visitor(collector, reinterpret_cast<ScriptCollectable**>(MouseTarget.GetWordAddress()));
        if (ContextMenuOwner)
            visitor(collector, reinterpret_cast<ScriptCollectable**>(ContextMenuOwner.GetWordAddress()));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        if (argc > 3) SetRelatedObjectLenient(MouseTarget, argv[3]);
        if (argc > 4) SetRelatedObjectLenient(ContextMenuOwner, argv[4]);
    }
    ScriptClass* GetEventClass() override { return SystemClassByName(GetVM(), "flash.events.ContextMenuEvent"); }
    void ToString(ScriptValue& result) override
    {
        static constexpr const char* Names[] = {"type",       "bubbles",     "cancelable",
                                                "eventPhase", "mouseTarget", "contextMenuOwner"};
        FormatEventString(GetVM(), *this, "ContextMenuEvent", Names, unsigned(std::size(Names)), result);
    }

    ScriptPtr<ScriptObject> MouseTarget;
    ScriptPtr<ScriptObject> ContextMenuOwner;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<ContextMenuEvent*>(&clone)) {
            to->MouseTarget = MouseTarget;
            to->ContextMenuOwner = ContextMenuOwner;
        }
    }
};

} // namespace instance

namespace ContextMenuEventMembers {

using instance::ContextMenuEvent;

constexpr MethodThunkEntry Methods[] = {
    {InteractiveFieldGet<ContextMenuEvent, &ContextMenuEvent::ContextMenuOwner>, nullptr, "contextMenuOwner", nullptr,
     RowGetter},
    {InteractiveFieldSet<ContextMenuEvent, &ContextMenuEvent::ContextMenuOwner>, nullptr, "contextMenuOwner", nullptr,
     RowSetter},
    {InteractiveFieldGet<ContextMenuEvent, &ContextMenuEvent::MouseTarget>, nullptr, "mouseTarget", nullptr, RowGetter},
    {InteractiveFieldSet<ContextMenuEvent, &ContextMenuEvent::MouseTarget>, nullptr, "mouseTarget", nullptr, RowSetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"MENU_ITEM_SELECT", "menuItemSelect", 0}, {"MENU_SELECT", "menuSelect", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ContextMenuEventMembers

const ClassTypeDesc ContextMenuEventClass::TypeDesc{SealedClass, "ContextMenuEvent", "flash.events",
                                                    &EventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ContextMenuEventClass, instance::ContextMenuEvent, ContextMenuEventMembers);

} // namespace Vantorium::Wqo
