// The flash.ui classes: key codes and key locations, the mouse and its cursors, multitouch and
// its input modes, and the context-menu classes, which show no menu. Each class is defined in the
// file of its name.
#pragma once

#include "ui/script/classes/ClassRegistration.h"

namespace Vantorium::Wqo {

#define ORV_UI_CLASS(Name)                                                                                             \
    struct Name##Class {                                                                                               \
        static const ClassTypeDesc TypeDesc;                                                                           \
        static const ClassRegistration Registration;                                                                   \
    }

ORV_UI_CLASS(Keyboard);
ORV_UI_CLASS(KeyLocation);
ORV_UI_CLASS(Mouse);
ORV_UI_CLASS(MouseCursor);
ORV_UI_CLASS(Multitouch);
ORV_UI_CLASS(MultitouchInputMode);
ORV_UI_CLASS(ContextMenu);
ORV_UI_CLASS(ContextMenuItem);
ORV_UI_CLASS(ContextMenuBuiltInItems);
ORV_UI_CLASS(ContextMenuClipboardItems);

#undef ORV_UI_CLASS

} // namespace Vantorium::Wqo
