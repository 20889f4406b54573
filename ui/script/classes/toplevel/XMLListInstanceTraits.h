// XMLListInstanceTraits: the instance traits of XMLList (built-in type 14); objects made through
// them start empty and without target.
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class XMLListInstanceTraits : public ScriptInstanceTraits {
public:
    XMLListInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
