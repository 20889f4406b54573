#include "ui/script/classes/toplevel/XMLComment.h"

#include "ui/script/ScriptValue.h"
#include "ui/script/ScriptVM.h"

#include <new>

namespace Vantorium::Wqo {

XMLComment* XMLComment::Make(ScriptTraits* traits, const ASString& text, XMLElement* parent)
{
    void* block = AllocObject(&traits->GetVM().GetCollector(), sizeof(XMLComment));
    return block ? new (block) XMLComment(traits, text, parent) : nullptr;
}

bool XMLComment::MakeQName(ScriptValue& out)
{
    out.SetNull();
    return true;
}

} // namespace Vantorium::Wqo
