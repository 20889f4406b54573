// flash.geom.Matrix3D: a 4x4 matrix of doubles, row-major with points as columns, translation in
// twips. One that came from a display object's transform stays linked to it through the object's
// weak proxy: each change is pushed into the object while it lives, and none once it is gone.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

namespace Vantorium::Wqo {

namespace instance {

class Matrix3D : public Object {
public:
    Matrix3D(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // No argument: identity; one Vector.<Number>: read in rawData order (unscaled); sixteen
    // Numbers: stored row-major as given; anything else: identity.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    // Hands rows 0 to 2 to the linked display object, when there is one still alive.
    void Push() const;

    double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    DisplayLink Link;
};

} // namespace instance

struct Matrix3DClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Matrix3D";
};

} // namespace Vantorium::Wqo
