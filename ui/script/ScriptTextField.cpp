#include "ui/script/ScriptTextField.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/TextField.h"

namespace Vantorium::Wqo {

void ScriptTextField::HoldScriptObject()
{
    ScriptInteractiveObject::HoldScriptObject();
    if (!pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_TextField) return;
    auto* field = static_cast<TextField*>(pDisplay);
    const DisplayObjContainer* parent = field->GetParent();
    if (field->IsOnInteractiveList() || !parent || !parent->IsOnInteractiveList()) return;
    field->GetMovieImpl()->PlaceInInteractiveList(field);
}

} // namespace Vantorium::Wqo
