#include "viewer/ui/AboutView.h"

#include "ui/player/MovieImpl.h"
#include "viewer/ui/AboutViewHandler.h"

namespace Tessarin {

AboutView::AboutView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "about.swf", loader)
{
    if (!movie) return;
    InstallHandler(new AboutViewHandler(viewport));
    movie->SetBackgroundAlpha(1.0f);
}

} // namespace Tessarin
