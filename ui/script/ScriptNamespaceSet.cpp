#include "ui/script/ScriptNamespaceSet.h"

#include "ui/script/ScriptCycleCollector.h"

namespace Vantorium::Wqo {

ScriptNamespaceSet::ScriptNamespaceSet(ScriptCycleCollector* collector)
    : ScriptCollectable(collector), Members(collector->GetHeap())
{
}

void ScriptNamespaceSet::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    for (size_t i = 0; i < Members.GetSize(); ++i)
        if (Members[i]) visitor(collector, reinterpret_cast<ScriptCollectable**>(Members[i].GetWordAddress()));
}

} // namespace Vantorium::Wqo
