#include "ui/script/classes/toplevel/XMLText.h"

#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"

#include <new>

namespace Vantorium::Wqo {

XMLText* XMLText::Make(ScriptTraits* traits, const ASString& text, XMLElement* parent)
{
    void* block = AllocObject(&traits->GetVM().GetCollector(), sizeof(XMLText));
    return block ? new (block) XMLText(traits, text, parent) : nullptr;
}

bool XMLText::MakeQName(ScriptValue& out)
{
    out.SetNull();
    return true;
}

} // namespace Vantorium::Wqo
