// instance::TextEvent: an event with a text (textInput and link events, and the layout of the
// error-event family, whose native clone is a TextEvent). A null text reads as null.
#pragma once

#include "ui/script/classes/flash/events/Event.h"

#include <cstddef>

namespace Vantorium::Wqo::instance {

class TextEvent : public Event {
public:
    TextEvent(ScriptCycleCollector* collector, ScriptTraits* traits);

    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    // The text from wide characters (interned).
    void SetText(const char16_t* units, size_t count);

    ASString Text;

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
