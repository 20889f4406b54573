#include "ui/script/classes/flash/events/FocusEvent.h"

#include "ui/script/Multiname.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

FocusEvent::FocusEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Event(collector, traits), Direction(collector->GetVM()->GetStringManager())
{
    Direction = "none";
}

void FocusEvent::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Event::ForEachChild(collector, visitor);
    if (RelatedObject) visitor(collector, reinterpret_cast<ScriptCollectable**>(RelatedObject.GetWordAddress()));
}

void FocusEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    // A script's focus event bubbles unless it says otherwise.
    SetFlag(Flag_Bubbles, true);
    Event::InitInstance(argc, argv);
    if (GetVM().IsExceptionPending()) return;
    if (argc > 3) SetRelatedObjectLenient(RelatedObject, argv[3]);
    if (argc > 4) ShiftKey = argv[4].ToBoolean();
    if (argc > 5) argv[5].ToUInt32(KeyCode);
    if (argc > 6) {
        if (argv[6].IsNull()) Direction = NullString(GetVM());
        else argv[6].ToString(Direction);
    }
}

ScriptClass* FocusEvent::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::FocusEvent); }

void FocusEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",          "bubbles",  "cancelable", "eventPhase",
                                            "relatedObject", "shiftKey", "keyCode"};
    FormatEventString(GetVM(), *this, "FocusEvent", Names, unsigned(std::size(Names)), result);
}

void FocusEvent::CopyFieldsTo(Event& clone) const
{
    auto* to = dynamic_cast<FocusEvent*>(&clone);
    if (!to) return;
    to->RelatedObject = RelatedObject;
    to->ShiftKey = ShiftKey;
    to->KeyCode = KeyCode;
    to->Direction = Direction;
}

} // namespace instance

namespace FocusEventMembers {

using instance::FocusEvent;

constexpr MethodThunkEntry Methods[] = {
    {TextFieldGet<FocusEvent, &FocusEvent::Direction>, nullptr, "direction", nullptr, RowGetter},
    {TextFieldSet<FocusEvent, &FocusEvent::Direction>, nullptr, "direction", nullptr, RowSetter},
    {UIntFieldGet<FocusEvent, &FocusEvent::KeyCode>, nullptr, "keyCode", nullptr, RowGetter},
    {UIntFieldSet<FocusEvent, &FocusEvent::KeyCode>, nullptr, "keyCode", nullptr, RowSetter},
    {InteractiveFieldGet<FocusEvent, &FocusEvent::RelatedObject>, nullptr, "relatedObject", nullptr, RowGetter},
    {InteractiveFieldSet<FocusEvent, &FocusEvent::RelatedObject>, nullptr, "relatedObject", nullptr, RowSetter},
    {BoolFieldGet<FocusEvent, &FocusEvent::ShiftKey>, nullptr, "shiftKey", nullptr, RowGetter},
    {BoolFieldSet<FocusEvent, &FocusEvent::ShiftKey>, nullptr, "shiftKey", nullptr, RowSetter},
};

constexpr EventConstant Constants[] = {
    {"FOCUS_IN", "focusIn", 0},
    {"FOCUS_OUT", "focusOut", 0},
    {"KEY_FOCUS_CHANGE", "keyFocusChange", 0},
    {"MOUSE_FOCUS_CHANGE", "mouseFocusChange", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace FocusEventMembers

const ClassTypeDesc FocusEventClass::TypeDesc{SealedClass, "FocusEvent", "flash.events", &EventClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration FocusEventClass::Registration{
    &TypeDesc,
    NativeEventFactory<FocusEventClass::Registration, instance::FocusEvent,
                       EventClassObject::Make<FocusEventMembers::Constants, std::size(FocusEventMembers::Constants)>>,
    0,
    uint8_t(std::size(FocusEventMembers::Constants)),
    uint8_t(std::size(FocusEventMembers::Methods)),
    0,
    nullptr,
    FocusEventMembers::ConstantSlots.Rows,
    FocusEventMembers::Methods,
    nullptr};

bool EventDispatcherClass::CreateFocusEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const ASString& type,
                                            ScriptObject* relatedObject, int32_t controllerIndex, bool shiftKey,
                                            uint32_t keyCode)
{
    out.Reset();
    const bool extended = vm.GetExtendedEvents();
    ScriptClass* eventClass = vm.GetCachedClass(extended ? ScriptVM::CachedClass::FocusEventEx
                                                         : ScriptVM::CachedClass::FocusEvent);
    ScriptValue args[6];
    args[0] = ScriptValue(type);
    args[1].SetBool(true);
    args[2].SetBool(false);
    if (relatedObject) args[3].AssignObject(relatedObject);
    else args[3].SetNull();
    args[4].SetBool(shiftKey);
    args[5].SetUInt32(keyCode);
    if (!eventClass || !vm.ConstructInstance(out, eventClass, 6, args)) return false;
    if (extended) {
        ASString name(vm.GetStringManager());
        name = "controllerIdx";
        ScriptValue index;
        index.SetUInt32(uint32_t(controllerIndex));
        out->SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), index);
        vm.ClearExceptionPending();
    }
    return true;
}

} // namespace Vantorium::Wqo
