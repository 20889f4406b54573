// ScriptNamespaceSet: the namespaces a multiname of the set form may be found in, each counted.
#pragma once

#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptPtrArray.h"
#include "ui/script/classes/Namespace.h"

namespace Vantorium::Wqo {

class ScriptNamespaceSet : public ScriptCollectable {
public:
    // Memory from AllocObject.
    explicit ScriptNamespaceSet(ScriptCycleCollector* collector);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;

    bool Add(instance::Namespace* ns) { return Members.PushBack(ns); }
    size_t GetCount() const { return Members.GetSize(); }
    instance::Namespace* Get(size_t i) const { return Members[i].Get(); }

private:
    ScriptPtrArray<instance::Namespace> Members;
};

} // namespace Vantorium::Wqo
