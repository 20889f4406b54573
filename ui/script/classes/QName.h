// instance::QName: a qualified name object: its local name and its namespace (null for the any
// namespace). Multinames built from such an object take both.
#pragma once

#include "ui/player/ASString.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/classes/Object.h"

namespace Vantorium::Wqo {
class ScriptVM;
}

namespace Vantorium::Wqo::instance {

class Namespace;

class QName : public Object {
public:
    // Memory of sizeof(QName) from AllocObject; the local name starts empty, the namespace null.
    QName(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptVM& vm);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    ASString LocalName;
    ScriptPtr<Namespace> Ns;
};

} // namespace Vantorium::Wqo::instance
