// flash.text.TextField: the script face of a player text field. Every property reads or writes the
// player field, its document view or its editor kit; the class keeps no text state of its own. A
// TextField a script constructs makes its player field from the movie's empty text-field
// definition, 100 by 100 pixels, with empty HTML text.
#pragma once

#include "ui/script/classes/flash/display/InteractiveObject.h"

namespace Vantorium::Wqo {

class TextField;

namespace instance {

class TextField : public InteractiveObject {
public:
    TextField(ScriptCycleCollector* collector, ScriptTraits* traits) : InteractiveObject(collector, traits) {}

    DisplayObjectBase* CreateStageObject() override;
    void OnBound(bool player) override;
    // The player field, or null.
    Wqo::TextField* GetField() const;
};

} // namespace instance

struct TextFieldClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.text.TextField";
};

} // namespace Vantorium::Wqo
