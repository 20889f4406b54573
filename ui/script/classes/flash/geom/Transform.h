// flash.geom.Transform: a display object's matrices, colour transforms, pixel bounds and
// perspective as value objects, built anew on each read and handed back to the object on each
// write. The object is held through its weak proxy: once it is gone the Transform reads as having
// none (identities, or null where a getter has nothing to give) and writes change nothing.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

namespace Vantorium::Wqo {

namespace instance {

class Transform : public Object {
public:
    Transform(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}

    // Set by the display object's transform getter; a Transform made by script has none.
    DisplayLink Link;
};

} // namespace instance

struct TransformClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.Transform";
};

} // namespace Vantorium::Wqo
