// ScriptStaticText: the peer of static text; its script class is flash.text.StaticText unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptDisplayObject.h"

namespace Vantorium::Wqo {

class ScriptStaticText : public ScriptDisplayObject {
public:
    using ScriptDisplayObject::ScriptDisplayObject;
    const char* GetDefaultClassName() const override { return "flash.text.StaticText"; }
};

} // namespace Vantorium::Wqo
