// QNameInstanceTraits: the instance traits of QName, whose objects are instance::QName (built-in
// type 12).
#pragma once

#include "ui/script/ScriptInstanceTraits.h"

namespace Vantorium::Wqo {

class QNameInstanceTraits : public ScriptInstanceTraits {
public:
    QNameInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent);
    // A new QName of the empty name in the public namespace (kind 12); null when memory ran out.
    void MakeObject(ScriptValue& out) override;
};

} // namespace Vantorium::Wqo
