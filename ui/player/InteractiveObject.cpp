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
    // Descendants, walked with a stack of our own.
    std::vector<DisplayObjContainer*> pending{static_cast<DisplayObjContainer*>(this)};
    while (!pending.empty()) {
        DisplayObjContainer* c = pending.back();
        pending.pop_back();
        const DisplayList& list = c->GetDisplayList();
        for (size_t i = 0; i < list.GetCount(); ++i) {
            DisplayObject* child = list.GetAt(i);
            if (!child->IsInteractive()) continue;
            auto* io = static_cast<InteractiveObject*>(child);
            io->FocusGroupMask = mask;
            if (child->IsContainer()) pending.push_back(static_cast<DisplayObjContainer*>(child));
        }
    }
}

} // namespace Vantorium::Wqo
