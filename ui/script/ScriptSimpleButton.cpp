#include "ui/script/ScriptSimpleButton.h"

#include "ui/player/Button.h"

namespace Vantorium::Wqo {

void ScriptSimpleButton::OnStateChange(int code) { ShowState(code == 1 ? 2u : code == 2 ? 1u : 0u); }

void ScriptSimpleButton::ShowState(unsigned record)
{
    if (record > Button::State_Down || !pDisplay || pDisplay->GetObjectType() != DisplayObjectBase::Type_Button) return;
    if (pDisplay->IsUnloading() || pDisplay->GetDepth() < -1) return;
    static_cast<Button*>(pDisplay)->ShowState(Button::StateIndex(record));
}

} // namespace Vantorium::Wqo
