// XMLInstanceTraits: the instance traits of XML (built-in type 13), whose objects are nodes. Made
// through the traits alone, a node is a bare XMLNode with an empty name.
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class XMLInstanceTraits : public ScriptInstanceTraits {
public:
    XMLInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
