#include "ui/script/classes/toplevel/XMLListInstanceTraits.h"

#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/XMLList.h"

namespace Vantorium::Wqo {

XMLListInstanceTraits::XMLListInstanceTraits(ScriptVM& vm, const ClassRegistration& registration, ScriptTraits* parent)
    : ScriptInstanceTraits(vm, registration, parent)
{
    InstanceSize = uint32_t(sizeof(XMLList));
    TypeNumber = Type_XMLList;
}

void XMLListInstanceTraits::MakeObject(ScriptValue& out)
{
    XMLList* list = XMLList::MakeEmpty(this);
    if (list) out.PickObject(list);
    else out.SetNull();
}

} // namespace Vantorium::Wqo
