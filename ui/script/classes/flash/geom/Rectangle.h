// flash.geom.Rectangle: an axis-aligned rectangle of four Number slots (corner and size, in
// pixels), pure arithmetic that never limits or normalises its fields.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Rectangle : public Object {
public:
    Rectangle(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // Rectangle(x = 0, y = 0, width = 0, height = 0), converted in order.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // The slots in the name order of the member rows.
    double Height = 0;
    double Width = 0;
    double X = 0;
    double Y = 0;
};

} // namespace instance

struct RectangleClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Rectangle";
};

} // namespace Vantorium::Wqo
