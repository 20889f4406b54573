// The menu view (index 2, "menu.swf"): the main menu Escape opens, with the web pages, the about
// screen and the way back.
#pragma once

#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class MenuView : public UIViewInstance {
public:
    MenuView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
};

} // namespace Tessarin
