// flash.display.SimpleButton: the script face of a player button: the objects of its four states
// (up, over, down, hit test) and its input switches. A button made by script starts from the
// class's bound button character, else the movie's built-in empty button.
#pragma once

#include "ui/script/classes/flash/display/InteractiveObject.h"

namespace Vantorium::Wqo {

class Button;

namespace instance {

class SimpleButton : public InteractiveObject {
public:
    SimpleButton(ScriptCycleCollector* collector, ScriptTraits* traits) : InteractiveObject(collector, traits) {}
    DisplayObjectBase* CreateStageObject() override;
    // The constructor's optional state objects (up, over, down, hit test).
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    Wqo::Button* GetButton() const;
};

} // namespace instance

struct SimpleButtonClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.SimpleButton";
};

} // namespace Vantorium::Wqo
