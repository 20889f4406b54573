// ScriptShape: the peer of a shape (and ScriptMorphShape of a morph shape); its script class is flash.display.Shape unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptDisplayObject.h"

namespace Vantorium::Wqo {

class ScriptShape : public ScriptDisplayObject {
public:
    using ScriptDisplayObject::ScriptDisplayObject;
    const char* GetDefaultClassName() const override { return "flash.display.Shape"; }
};

// The peer of a timeline's morph shape: flash.display.MorphShape.
class ScriptMorphShape : public ScriptDisplayObject {
public:
    using ScriptDisplayObject::ScriptDisplayObject;
    const char* GetDefaultClassName() const override { return "flash.display.MorphShape"; }
};

} // namespace Vantorium::Wqo
