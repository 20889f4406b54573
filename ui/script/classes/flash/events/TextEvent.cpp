#include "ui/script/classes/flash/events/TextEvent.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

TextEvent::TextEvent(ScriptCycleCollector* collector, ScriptTraits* traits)
    : Event(collector, traits), Text(collector->GetVM()->GetStringManager())
{
}

void TextEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    Event::InitInstance(argc, argv);
    if (GetVM().IsExceptionPending() || argc < 4) return;
    ASString text(GetVM().GetStringManager());
    if (argv[3].ToString(text)) ConstructedText() = text;
}

ScriptClass* TextEvent::GetEventClass() { return GetVM().GetCachedClass(ScriptVM::CachedClass::TextEvent); }

void TextEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "text"};
    FormatEventString(GetVM(), *this, "TextEvent", Names, unsigned(std::size(Names)), result);
}

void TextEvent::SetText(const char16_t* units, size_t count)
{
    // The new node comes with its reference.
    Text.AssignNode(GetVM().GetStringManager().CreateStringNode(units, count));
}

void TextEvent::CopyFieldsTo(Event& clone) const
{
    if (auto* to = dynamic_cast<TextEvent*>(&clone)) to->Text = Text;
}

void ErrorEvent::InitInstance(unsigned argc, const ScriptValue* argv)
{
    TextEvent::InitInstance(argc, argv);
    if (GetVM().IsExceptionPending() || argc < 5) return;
    int32_t id = 0;
    if (argv[4].ToInt32(id)) ErrorId = id;
}

ScriptClass* ErrorEvent::GetEventClass() { return SystemClassByName(GetVM(), "flash.events.ErrorEvent"); }

void ErrorEvent::ToString(ScriptValue& result)
{
    static constexpr const char* Names[] = {"type", "bubbles", "cancelable", "eventPhase", "text"};
    FormatEventString(GetVM(), *this, "ErrorEvent", Names, unsigned(std::size(Names)), result);
}

void ErrorEvent::CopyFieldsTo(Event& clone) const
{
    TextEvent::CopyFieldsTo(clone);
    if (auto* to = dynamic_cast<ErrorEvent*>(&clone)) to->ErrorId = ErrorId;
}

} // namespace instance

namespace TextEventMembers {

using instance::TextEvent;

constexpr MethodThunkEntry Methods[] = {
    {TextFieldGet<TextEvent, &TextEvent::Text>, nullptr, "text", nullptr, RowGetter},
    {TextFieldSet<TextEvent, &TextEvent::Text>, nullptr, "text", nullptr, RowSetter},
};

constexpr EventConstant Constants[] = {
    {"LINK", "link", 0},
    {"TEXT_INPUT", "textInput", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace TextEventMembers

const ClassTypeDesc TextEventClass::TypeDesc{SealedClass, "TextEvent", "flash.events", &EventClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(TextEventClass, instance::TextEvent, TextEventMembers);

} // namespace Vantorium::Wqo
