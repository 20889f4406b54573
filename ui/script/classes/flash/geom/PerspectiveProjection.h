// flash.geom.PerspectiveProjection: a field of view, the focal length it gives at the movie's
// visible width, and a projection centre. One that came from a display object's transform stays
// linked to it through the object's weak proxy and hands every change to it while it lives.
#pragma once

#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"
#include "ui/script/classes/flash/geom/GeomSupport.h"

namespace Vantorium::Wqo {

namespace instance {

class PerspectiveProjection : public Object {
public:
    PerspectiveProjection(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // (fieldOfView, focalLength, centreX, centreY), all optional; zeros keep the defaults, and
    // the centre is taken only when both of its values are given and neither is 0.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    float CenterX = 250, CenterY = 250;
    double FocalLength = 480.2455317427915; // half of a 500-pixel width at 55 degrees
    double FieldOfView = 55;
    DisplayLink Owner;
};

} // namespace instance

// The focal length (pixels) that a field of view (degrees) gives at a visible width (pixels).
double FocalLengthFor(double visibleWidth, double fieldOfView);

struct PerspectiveProjectionClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.PerspectiveProjection";
};

} // namespace Vantorium::Wqo
