#include "ui/player/InteractiveObject.h"

#include "ui/player/DisplayList.h"
#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"

#include <vector>

namespace Vantorium::Wqo {

namespace {

uint16_t OwnOrRootMask(const InteractiveObject* o)
{
    if (o->GetOwnFocusGroupMask()) return o->GetOwnFocusGroupMask();
    return o->HasInputFlag(IOFlag_RootTimeline) ? 0xFFFF : 0;
}

} // namespace

InteractiveObject::~InteractiveObject()
{
    if (Listed) pMovie->UnlinkInteractive(this);
}

void InteractiveObject::OnEventUnload()
{
    if (Listed) pMovie->UnlinkInteractive(this);
    DisplayObject::OnEventUnload();
}

uint16_t InteractiveObject::GetFocusGroupMask()
{
    if (const uint16_t own = OwnOrRootMask(this)) return own;
    for (DisplayObjContainer* p = GetParent(); p; p = p->GetParent()) {
        if (const uint16_t inherited = OwnOrRootMask(p)) {
            FocusGroupMask = inherited;
            return inherited;
        }
    }
    return 0;
}

void InteractiveObject::SetFocusGroupMask(uint16_t mask)
{
    FocusGroupMask = mask;
    if (!IsContainer()) return;
    static_cast<DisplayObjContainer*>(this)->VisitDescendants([mask](DisplayObject* child) {
        if (!child->IsInteractive()) return false;
        static_cast<InteractiveObject*>(child)->FocusGroupMask = mask;
        return true;
    });
}

} // namespace Vantorium::Wqo
