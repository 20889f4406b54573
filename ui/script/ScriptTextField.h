// ScriptTextField: the peer of a text field; its script class is flash.text.TextField unless a placement or a
// symbol binding names another.
#pragma once

#include "ui/script/ScriptInteractiveObject.h"

namespace Vantorium::Wqo {

class ScriptTextField : public ScriptInteractiveObject {
public:
    using ScriptInteractiveObject::ScriptInteractiveObject;
    const char* GetDefaultClassName() const override { return "flash.text.TextField"; }
};

} // namespace Vantorium::Wqo
