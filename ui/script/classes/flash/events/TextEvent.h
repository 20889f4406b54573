// instance::TextEvent: an event with a text (textInput and link events, and the layout of the
// error-event family, whose native clone is a TextEvent). A null text reads as null. The fourth
// constructor argument is the text. instance::ErrorEvent adds the error number, the fifth.
#pragma once

#include "ui/script/classes/flash/events/Event.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo::instance {

class TextEvent : public Event {
public:
    TextEvent(ScriptCycleCollector* collector, ScriptTraits* traits);

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    // The text from wide characters (interned).
    void SetText(const char16_t* units, size_t count);

    ASString Text;

protected:
    void CopyFieldsTo(Event& clone) const override;
    // The field the text argument goes to (IOErrorEvent keeps a text of its own).
    virtual ASString& ConstructedText() { return Text; }
};

class ErrorEvent : public TextEvent {
public:
    ErrorEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : TextEvent(collector, traits) {}

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;

    int32_t ErrorId = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

struct TextEventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
