// flash.geom.ColorTransform: four channel multipliers and four offsets (on the 0..255 scale) as
// eight Number slots; a plain value object that Transform converts to and from the player's
// colour transform.
#pragma once

#include "ui/render/core/Cxform.h"
#include "ui/script/classes/ClassRegistration.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {

namespace instance {

class ColorTransform : public Object {
public:
    ColorTransform(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    // ColorTransform(redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier, redOffset,
    // greenOffset, blueOffset, alphaOffset), all optional, converted in order.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    // This transform after second: second's channel mapping applies first.
    void Concat(const ColorTransform& second);
    // The player's form: single-precision multipliers, offsets brought to the 0..1 scale.
    Render::Cxform GetCxform() const;

    double AlphaMultiplier = 1, AlphaOffset = 0;
    double BlueMultiplier = 1, BlueOffset = 0;
    double GreenMultiplier = 1, GreenOffset = 0;
    double RedMultiplier = 1, RedOffset = 0;
};

} // namespace instance

struct ColorTransformClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
    static constexpr const char* QualifiedName = "flash.geom.ColorTransform";
};

} // namespace Vantorium::Wqo
