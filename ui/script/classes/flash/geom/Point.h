// flash.geom.Point: a 2D point or vector of two Number slots, x and y.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Point : public Object {
public:
    Point(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // Point(x = 0, y = 0), converted in order.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    double X = 0;
    double Y = 0;
};

} // namespace instance

struct PointClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Point";
};

} // namespace Vantorium::Wqo
