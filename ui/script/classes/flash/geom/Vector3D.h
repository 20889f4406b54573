// flash.geom.Vector3D: a 3D point or direction with a fourth component w, as four doubles behind
// accessors; the class holds the three unit axis vectors, one shared instance each.
#pragma once

#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class Vector3D : public Object {
public:
    Vector3D(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // Vector3D(x = 0, y = 0, z = 0, w = 0), converted in order.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    double X = 0, Y = 0, Z = 0, W = 0;
};

} // namespace instance

// The class object: the axis vectors, made on their first read and kept.
class Vector3DClassObject : public ScriptClass {
public:
    Vector3DClassObject(ScriptCycleCollector* collector, ScriptClassTraits* traits) : ScriptClass(collector, traits) {}
    static ScriptClass* Make(ScriptCycleCollector* collector, ScriptClassTraits* traits);
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    ScriptPtr<ScriptObject> Axes[3];
};

struct Vector3DClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Vector3D";
};

} // namespace Vantorium::Wqo
