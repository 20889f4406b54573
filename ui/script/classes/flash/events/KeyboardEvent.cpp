#include "ui/script/classes/flash/events/KeyboardEvent.h"

#include "ui/player/EventId.h"
#include "ui/script/Multiname.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

ScriptClass* KeyboardEvent::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::KeyboardEvent); }

void KeyboardEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type",        "bubbles", "cancelable", "eventPhase", "charCode",
                                            "keyCode",     "keyLocation", "ctrlKey", "altKey",     "shiftKey"};
    FormatEventString(GetVM(), *this, "KeyboardEvent", Names, unsigned(std::size(Names)), result);
}

uint32_t KeyboardEvent::GetKeyLocation()
{
    if (KeyLocation < 0) {
        const uint8_t held = EventId::Mod_Shift | EventId::Mod_Control | EventId::Mod_Alt;
        KeyLocation = (Modifiers & held) == 0 ? 0 : (Modifiers & EventId::Mod_RightHand) ? 2 : 1;
    }
    return uint32_t(KeyLocation);
}

void KeyboardEvent::CopyFieldsTo(Event& clone) const
{
    auto* to = dynamic_cast<KeyboardEvent*>(&clone);
    if (!to) return;
    to->Code = Code;
    to->CharCode32 = CharCode32;
    to->KeyCode = KeyCode;
    to->AsciiCode = AsciiCode;
    to->NestingIndex = NestingIndex;
    to->ControllerIndex = ControllerIndex;
    to->Modifiers = Modifiers;
    to->WheelDelta = WheelDelta;
    to->KeyLocation = KeyLocation;
}

} // namespace instance

namespace KeyboardEventMembers {

using instance::KeyboardEvent;

template <uint8_t Bit> void ModifierGet(ORV_EVENT_THUNK_ARGS)
{
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue)) result.SetBool((e->Modifiers & Bit) != 0);
}

template <uint8_t Bit> void ModifierSet(ORV_EVENT_THUNK_ARGS)
{
    const bool on = argc > 0 && argv[0].ToBoolean();
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue))
        e->Modifiers = on ? uint8_t(e->Modifiers | Bit) : uint8_t(e->Modifiers & ~Bit);
}

void CharCodeGet(ORV_EVENT_THUNK_ARGS)
{
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue)) result.SetUInt32(e->AsciiCode);
}

void CharCodeSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue)) e->AsciiCode = uint8_t(value);
}

void KeyLocationGet(ORV_EVENT_THUNK_ARGS)
{
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue)) result.SetUInt32(e->GetKeyLocation());
}

void KeyLocationSet(ORV_EVENT_THUNK_ARGS)
{
    uint32_t value = 0;
    if (argc > 0 && !argv[0].ToUInt32(value)) return;
    if (KeyboardEvent* e = NativeThis<KeyboardEvent>(vm, thisValue)) e->KeyLocation = int32_t(value);
}

constexpr MethodThunkEntry Methods[] = {
    {ModifierGet<EventId::Mod_Alt>, nullptr, "altKey", nullptr, RowGetter},
    {ModifierSet<EventId::Mod_Alt>, nullptr, "altKey", nullptr, RowSetter},
    {CharCodeGet, nullptr, "charCode", nullptr, RowGetter},
    {CharCodeSet, nullptr, "charCode", nullptr, RowSetter},
    {ModifierGet<EventId::Mod_Control>, nullptr, "commandKey", nullptr, RowGetter},
    {ModifierSet<EventId::Mod_Control>, nullptr, "commandKey", nullptr, RowSetter},
    {ModifierGet<EventId::Mod_Control>, nullptr, "controlKey", nullptr, RowGetter},
    {ModifierSet<EventId::Mod_Control>, nullptr, "controlKey", nullptr, RowSetter},
    {ModifierGet<EventId::Mod_Control>, nullptr, "ctrlKey", nullptr, RowGetter},
    {ModifierSet<EventId::Mod_Control>, nullptr, "ctrlKey", nullptr, RowSetter},
    {UIntFieldGet<KeyboardEvent, &KeyboardEvent::KeyCode>, nullptr, "keyCode", nullptr, RowGetter},
    {UIntFieldSet<KeyboardEvent, &KeyboardEvent::KeyCode>, nullptr, "keyCode", nullptr, RowSetter},
    {KeyLocationGet, nullptr, "keyLocation", nullptr, RowGetter},
    {KeyLocationSet, nullptr, "keyLocation", nullptr, RowSetter},
    {ModifierGet<EventId::Mod_Shift>, nullptr, "shiftKey", nullptr, RowGetter},
    {ModifierSet<EventId::Mod_Shift>, nullptr, "shiftKey", nullptr, RowSetter},
    {UpdateAfterEventThunk<KeyboardEvent>, nullptr, "updateAfterEvent", nullptr, RowMethod(0, 0)},
};

} // namespace KeyboardEventMembers

void instance::KeyboardEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    using namespace KeyboardEventMembers;
    using Setter = void (*)(ORV_EVENT_THUNK_ARGS);
    // charCode, keyCode, keyLocation, ctrlKey, altKey, shiftKey, from the fourth argument on.
    static constexpr Setter Setters[] = {CharCodeSet,
                                         UIntFieldSet<KeyboardEvent, &KeyboardEvent::KeyCode>,
                                         KeyLocationSet,
                                         ModifierSet<EventId::Mod_Control>,
                                         ModifierSet<EventId::Mod_Alt>,
                                         ModifierSet<EventId::Mod_Shift>};
    SetFlag(Flag_Bubbles, true);
    Event::InitInstance(argc, argv);
    ScriptVM& vm = GetVM();
    ScriptValue self, ignored;
    self.AssignObject(this);
    for (unsigned i = 3; i < argc && i - 3 < std::size(Setters) && !vm.IsExceptionPending(); ++i)
        Setters[i - 3](Methods[0], vm, self, ignored, 1, argv + i);
}

namespace KeyboardEventMembers {

constexpr EventConstant Constants[] = {
    {"KEY_DOWN", "keyDown", 0},
    {"KEY_UP", "keyUp", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace KeyboardEventMembers

const ClassTypeDesc KeyboardEventClass::TypeDesc{SealedClass, "KeyboardEvent", "flash.events", &EventClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
const ClassRegistration KeyboardEventClass::Registration{
    &TypeDesc,
    NativeEventFactory<KeyboardEventClass::Registration, instance::KeyboardEvent,
                       EventClassObject::Make<KeyboardEventMembers::Constants,
                                              std::size(KeyboardEventMembers::Constants)>>,
    0,
    uint8_t(std::size(KeyboardEventMembers::Constants)),
    uint8_t(std::size(KeyboardEventMembers::Methods)),
    0,
    nullptr,
    KeyboardEventMembers::ConstantSlots.Rows,
    KeyboardEventMembers::Methods,
    nullptr};

bool EventDispatcherClass::CreateKeyboardEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const EventId& record,
                                               const ASString& type, ScriptObject* target)
{
    out.Reset();
    const bool extended = vm.GetExtendedEvents();
    ScriptClass* eventClass = vm.GetCachedClass(extended ? ScriptVM::CachedClass::KeyboardEventEx
                                                         : ScriptVM::CachedClass::KeyboardEvent);
    ScriptValue arg(type);
    if (!eventClass || !vm.ConstructInstance(out, eventClass, 1, &arg)) return false;
    auto* event = dynamic_cast<instance::KeyboardEvent*>(out.Get());
    if (!event) {
        out.Reset();
        return false;
    }
    event->Target.SetPtr(target);
    event->Code = record.Code;
    event->CharCode32 = record.CharCode;
    event->KeyCode = record.KeyCode;
    event->AsciiCode = record.AsciiCode;
    event->NestingIndex = record.NestingIndex;
    event->ControllerIndex = record.ControllerIndex;
    event->Modifiers = record.Modifiers;
    event->WheelDelta = record.WheelDelta;
    if (event->AsciiCode == 0) event->AsciiCode = uint8_t(EventId::ConvertKeyCodeToAscii(record.KeyCode, record.Modifiers));
    event->SetFlag(instance::Event::Flag_Bubbles, true);
    event->SetFlag(instance::Event::Flag_Cancelable, false);
    if (extended) {
        ASString name(vm.GetStringManager());
        name = "controllerIdx";
        ScriptValue index;
        index.SetUInt32(uint32_t(int32_t(record.ControllerIndex)));
        event->SetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), index);
        vm.ClearExceptionPending();
    }
    return true;
}

} // namespace Vantorium::Wqo
