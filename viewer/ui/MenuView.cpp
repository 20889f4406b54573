#include "viewer/ui/MenuView.h"

#include "viewer/ui/MenuViewHandler.h"

namespace Tessarin {

MenuView::MenuView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "menu.swf", loader)
{
    if (movie) InstallHandler(new MenuViewHandler(viewport));
}

} // namespace Tessarin
