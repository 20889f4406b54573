#include "ui/script/ScriptInteractiveObject.h"

#include "ui/player/InteractiveObject.h"

namespace Vantorium::Wqo {

ScriptInteractiveObject::ScriptInteractiveObject(DisplayObjectBase* display, ScriptMovieRoot* root)
    : ScriptDisplayObject(display, root)
{
    if (InteractiveObject* io = GetInteractive()) io->SetTabIndex(-1);
}

InteractiveObject* ScriptInteractiveObject::GetInteractive() const
{
    if (!pDisplay) return nullptr;
    switch (pDisplay->GetObjectType()) {
    case DisplayObjectBase::Type_Sprite:
    case DisplayObjectBase::Type_Button:
    case DisplayObjectBase::Type_TextField: return static_cast<InteractiveObject*>(pDisplay);
    default: return nullptr;
    }
}

bool ScriptInteractiveObject::IsTabEnabledByDefault() const
{
    const InteractiveObject* io = GetInteractive();
    return io && io->GetTabIndex() > 0;
}

bool ScriptInteractiveObject::IsTabEnabled() const
{
    const InteractiveObject* io = GetInteractive();
    if (!io || !io->GetVisible()) return false;
    if (io->HasInputFlag(IOFlag_TabEnabledSet)) return io->HasInputFlag(IOFlag_TabEnabled) && !RefusesDecidedTab();
    return IsTabEnabledByDefault();
}

} // namespace Vantorium::Wqo
