// flash.display.Shape: the script face of a vector shape. A Shape made by script starts from the
// class's bound shape character, else the movie's built-in empty shape.
#pragma once

#include "ui/script/classes/flash/display/DisplayObject.h"

namespace Vantorium::Wqo {

namespace instance {

class Shape : public DisplayObject {
public:
    Shape(ScriptCycleCollector* collector, ScriptTraits* traits) : DisplayObject(collector, traits) {}
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    DisplayObjectBase* CreateStageObject() override;

    ScriptPtr<ScriptObject> Graphics;
};

} // namespace instance

struct ShapeClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.display.Shape";
};

// MorphShape and AVM1Movie only give the player's objects of those kinds a script type.
struct MorphShapeClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};
struct AVM1MovieClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
