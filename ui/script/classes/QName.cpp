#include "ui/script/classes/QName.h"

#include "ui/player/ASStringManager.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Namespace.h"

namespace Vantorium::Wqo::instance {

QName::QName(ScriptCycleCollector* collector, ScriptTraits* traits, ScriptVM& vm)
    : Object(collector, traits), LocalName(vm.GetStringManager())
{
}

void QName::ForEachChild(ScriptCycleCollector* collector, Visitor visitor)
{
    Object::ForEachChild(collector, visitor);
    if (Ns) visitor(collector, reinterpret_cast<ScriptCollectable**>(Ns.GetWordAddress()));
}

} // namespace Vantorium::Wqo::instance
