#include "ui/script/classes/flash/events/Event.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <cstring>
#include <iterator>
#include <string>

namespace Vantorium::Wqo {

namespace instance {

Event::Event(ScriptCycleCollector* collector, ScriptTraits* traits)
    : ScriptInstance(collector, traits), Type(collector->GetVM()->GetStringManager())
{
}

Event::~Event() = default;

void Event::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    ScriptInstance::ForEachChild(collector, visitor);
    if (CurrentTarget) visitor(collector, reinterpret_cast<ScriptCollectable**>(CurrentTarget.GetWordAddress()));
    if (Target) visitor(collector, reinterpret_cast<ScriptCollectable**>(Target.GetWordAddress()));
}

ScriptVM& Event::GetVM() const { return *GetCollector()->GetVM(); }

bool Event::IsScriptDefined() const
{
    return GetTraits() && (GetTraits()->GetFlags() & ScriptTraits::Flag_ScriptDefined) != 0;
}

void Event::InitInstance(unsigned argc, const ScriptValue* argv)
{
    ScriptVM& vm = GetVM();
    if (argc == 0) return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    ASString type(vm.GetStringManager());
    if (!argv[0].ToString(type)) return;
    Type = type;
    if (argc > 1) SetFlag(Flag_Bubbles, argv[1].ToBoolean());
    if (argc > 2) SetFlag(Flag_Cancelable, argv[2].ToBoolean());
}

ScriptClass* Event::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::Event); }

void Event::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase"};
    FormatEventString(GetVM(), *this, GetClassName(), Names, unsigned(std::size(Names)), result);
}

namespace {

// A property of a script-defined event read through its own property access.
bool ReadProperty(ScriptVM& vm, ScriptObject& object, const char* name, ScriptValue& out)
{
    ASString text(vm.GetStringManager());
    text = name;
    return object.GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(text)), out);
}

} // namespace

void Event::Clone(ScriptPtr<ScriptObject>& out)
{
    ScriptVM& vm = GetVM();
    ScriptValue args[3];
    args[0] = ScriptValue(Type);
    args[1].SetBool(HasFlag(Flag_Bubbles));
    args[2].SetBool(HasFlag(Flag_Cancelable));
    const bool scriptDefined = IsScriptDefined();
    if (scriptDefined) {
        static constexpr const char* Names[] = {"type", "bubbles", "cancelable"};
        for (int i = 0; i < 3; ++i) {
            ScriptValue found;
            if (ReadProperty(vm, *this, Names[i], found)) args[i] = found;
            if (vm.IsExceptionPending()) return out.Reset();
        }
    }
    // A copy is a fresh event: no target, phase or stop and prevent requests of the original, so
    // an event stopped where it was heard still runs its whole course when sent on.
    vm.ConstructInstance(out, GetEventClass(), 3, args);
    auto* clone = out ? dynamic_cast<Event*>(out.Get()) : nullptr;
    if (!clone) return out.Reset();
    CopyFieldsTo(*clone);
}

} // namespace instance

instance::Event* EventOfValue(const ScriptValue& value)
{
    if (!value.IsObjectKind() || !value.GetObject()) return nullptr;
    return dynamic_cast<instance::Event*>(static_cast<ScriptObject*>(value.GetObject()));
}

bool ConstructEvent(ScriptVM& vm, ScriptClass* eventClass, const ASString& type, bool bubbles, bool cancelable,
                    ScriptPtr<ScriptObject>& out)
{
    ScriptValue args[3];
    args[0] = ScriptValue(type);
    args[1].SetBool(bubbles);
    args[2].SetBool(cancelable);
    return eventClass && vm.ConstructInstance(out, eventClass, 3, args);
}

namespace {

// Each piece of the text is cut as the fixed buffers of the format cut it.
constexpr size_t PieceLimit = 1023;

void AppendPiece(StringBuffer& text, const char* piece, size_t size)
{
    text.AppendString(piece, intptr_t(size < PieceLimit ? size : PieceLimit));
}

} // namespace

bool FormatEventString(ScriptVM& vm, ScriptObject& event, const ScriptValue& className, const ScriptValue* names,
                       unsigned count, ScriptValue& result)
{
    ASStringManager& strings = vm.GetStringManager();
    ASString name(strings);
    if (!className.ToString(name)) return false;
    StringBuffer text;
    std::string piece = "[";
    piece.append(name.ToCStr(), name.GetSize());
    AppendPiece(text, piece.data(), piece.size());
    for (unsigned i = 0; i < count; ++i) {
        if (!names[i].ToString(name)) return false;
        ScriptValue value;
        if (!event.GetProperty(Multiname(vm.GetPublicNamespace(), ScriptValue(name)), value)) {
            if (!vm.IsExceptionPending()) vm.ThrowReferenceError(ScriptError(ScriptError::PropertyNotFound, vm));
            return false;
        }
        piece = " ";
        piece.append(name.ToCStr(), name.GetSize());
        piece += "=";
        AppendPiece(text, piece.data(), piece.size());
        ASString shown(strings);
        if (!value.ToString(shown)) return false;
        if (value.GetKind() == ScriptValue::Kind_String) {
            piece = "\"";
            piece.append(shown.ToCStr(), shown.GetSize());
            piece += "\"";
        } else {
            piece.assign(shown.ToCStr(), shown.GetSize());
        }
        AppendPiece(text, piece.data(), piece.size());
    }
    text.AppendString("]");
    ASStringNode* node = strings.CreateStringNode(text.ToCStr(), text.GetSize());
    if (!node) {
        vm.ThrowErrorInternal(ScriptError(ScriptError::OutOfMemory, vm), ScriptVM::ErrorClass::MemoryError);
        return false;
    }
    result.AssignStringNode(node);
    node->Release();
    return true;
}

bool FormatEventString(ScriptVM& vm, ScriptObject& event, const char* className, const char* const* names,
                       unsigned count, ScriptValue& result)
{
    ASStringManager& strings = vm.GetStringManager();
    ASString text(strings);
    text = className;
    ScriptValue classValue(text);
    ScriptValue values[24];
    if (count > std::size(values)) count = unsigned(std::size(values));
    for (unsigned i = 0; i < count; ++i) {
        text = names[i];
        values[i] = ScriptValue(text);
    }
    return FormatEventString(vm, event, classValue, values, count, result);
}

// Named, not anonymous: unity batches share one translation unit.
namespace EventMembers {

using instance::Event;

void TypeGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    // The null string reads as null.
    if (Event* e = NativeThis<Event>(vm, thisValue)) result = ScriptValue(e->Type);
}

template <uint8_t Flag>
void FlagGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
             const ScriptValue*)
{
    if (Event* e = NativeThis<Event>(vm, thisValue)) result.SetBool(e->HasFlag(Flag));
}

void PhaseGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
              const ScriptValue*)
{
    if (Event* e = NativeThis<Event>(vm, thisValue)) result.SetUInt32(e->Phase);
}

template <bool Current>
void TargetGet(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
               const ScriptValue*)
{
    Event* e = NativeThis<Event>(vm, thisValue);
    if (!e) return;
    ScriptObject* held = Current ? e->CurrentTarget.Get() : e->Target.Get();
    if (held) result.AssignObject(held);
    else result.SetNull();
}

} // namespace EventMembers

void EventCloneThunk(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result, unsigned,
                 const ScriptValue*)
{
    auto* e = NativeThis<instance::Event>(vm, thisValue);
    if (!e) return;
    ScriptPtr<ScriptObject> clone;
    e->Clone(clone);
    if (vm.IsExceptionPending()) return;
    if (clone) result.AssignObject(clone.Get());
    else result.SetNull();
}

void EventToStringThunk(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                        unsigned, const ScriptValue*)
{
    if (auto* e = NativeThis<instance::Event>(vm, thisValue)) e->ToString(result);
}

namespace EventMembers {

using instance::Event;

void FormatToString(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue& result,
                    unsigned argc, const ScriptValue* argv)
{
    Event* e = NativeThis<Event>(vm, thisValue);
    if (!e) return;
    if (argc == 0) return vm.ThrowArgumentError(ScriptError(ScriptError::WrongArgumentCount, vm));
    FormatEventString(vm, *e, argv[0], argv + 1, argc - 1, result);
}

void PreventDefault(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned,
                    const ScriptValue*)
{
    if (Event* e = NativeThis<Event>(vm, thisValue); e && e->HasFlag(Event::Flag_Cancelable))
        e->SetFlag(Event::Flag_DefaultPrevented, true);
}

template <uint8_t Flag>
void Stop(const MethodThunkEntry&, ScriptVM& vm, const ScriptValue& thisValue, ScriptValue&, unsigned,
          const ScriptValue*)
{
    if (Event* e = NativeThis<Event>(vm, thisValue)) e->SetFlag(Flag, true);
}

constexpr MethodThunkEntry Methods[] = {
    {TypeGet, nullptr, "type", nullptr, RowGetter},
    {FlagGet<Event::Flag_Bubbles>, nullptr, "bubbles", nullptr, RowGetter},
    {FlagGet<Event::Flag_Cancelable>, nullptr, "cancelable", nullptr, RowGetter},
    {PhaseGet, nullptr, "eventPhase", nullptr, RowGetter},
    {TargetGet<false>, nullptr, "target", nullptr, RowGetter},
    {TargetGet<true>, nullptr, "currentTarget", nullptr, RowGetter},
    {EventCloneThunk, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {FormatToString, nullptr, "formatToString", nullptr, RowMethod(0, MethodThunkEntry::AnyArgumentCount)},
    {FlagGet<Event::Flag_DefaultPrevented>, nullptr, "isDefaultPrevented", nullptr, RowMethod(0, 0)},
    {PreventDefault, nullptr, "preventDefault", nullptr, RowMethod(0, 0)},
    {Stop<Event::Flag_StopImmediatePropagation>, nullptr, "stopImmediatePropagation", nullptr, RowMethod(0, 0)},
    {Stop<Event::Flag_StopPropagation>, nullptr, "stopPropagation", nullptr, RowMethod(0, 0)},
    {EventToStringThunk, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {
    {"ACTIVATE", "activate", 0},
    {"ADDED", "added", 0},
    {"ADDED_TO_STAGE", "addedToStage", 0},
    {"CANCEL", "cancel", 0},
    {"CHANGE", "change", 0},
    {"CLOSE", "close", 0},
    {"CLOSING", "closing", 0},
    {"COMPLETE", "complete", 0},
    {"CONNECT", "connect", 0},
    {"DEACTIVATE", "deactivate", 0},
    {"DISPLAYING", "displaying", 0},
    {"ENTER_FRAME", "enterFrame", 0},
    {"EXITING", "exiting", 0},
    {"EXIT_FRAME", "exitFrame", 0},
    {"FRAME_CONSTRUCTED", "frameConstructed", 0},
    {"FULLSCREEN", "fullScreen", 0},
    {"HTML_BOUNDS_CHANGE", "htmlBoundsChange", 0},
    {"HTML_DOM_INITIALIZE", "htmlDOMInitialize", 0},
    {"HTML_RENDER", "htmlRender", 0},
    {"ID3", "id3", 0},
    {"INIT", "init", 0},
    {"LOCATION_CHANGE", "locationChange", 0},
    {"MOUSE_LEAVE", "mouseLeave", 0},
    {"NETWORK_CHANGE", "networkChange", 0},
    {"OPEN", "open", 0},
    {"REMOVED", "removed", 0},
    {"REMOVED_FROM_STAGE", "removedFromStage", 0},
    {"RENDER", "render", 0},
    {"RESIZE", "resize", 0},
    {"SCROLL", "scroll", 0},
    {"SELECT", "select", 0},
    {"SOUND_COMPLETE", "soundComplete", 0},
    {"TAB_CHILDREN_CHANGE", "tabChildrenChange", 0},
    {"TAB_ENABLED_CHANGE", "tabEnabledChange", 0},
    {"TAB_INDEX_CHANGE", "tabIndexChange", 0},
    {"UNLOAD", "unload", 0},
    {"USER_IDLE", "userIdle", 0},
    {"USER_PRESENT", "userPresent", 0},
};
static_assert(std::size(Constants) == 38);
constexpr ConstantRows ConstantSlots(Constants);

} // namespace EventMembers

const ClassTypeDesc EventClass::TypeDesc{SealedClass, "Event", "flash.events", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration EventClass::Registration{
    &TypeDesc,
    NativeEventFactory<EventClass::Registration, instance::Event,
                       EventClassObject::Make<EventMembers::Constants, std::size(EventMembers::Constants)>>,
    0,
    uint8_t(std::size(EventMembers::Constants)),
    uint8_t(std::size(EventMembers::Methods)),
    0,
    nullptr,
    EventMembers::ConstantSlots.Rows,
    EventMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
