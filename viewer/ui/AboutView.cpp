#include "viewer/ui/AboutView.h"

#include "ui/player/MovieImpl.h"
#include "viewer/ui/AboutViewHandler.h"

#ifndef ORV_PRODUCT_VERSION
#define ORV_PRODUCT_VERSION ""
#endif

namespace Tessarin {

AboutView::AboutView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "about.swf", loader)
{
    if (!movie) return;
    InstallHandler(new AboutViewHandler(viewport));
    movie->SetBackgroundAlpha(1.0f);
    Fetch(versionLabel, "VersionLabel");
    SetText(versionLabel, "text", "Version " ORV_PRODUCT_VERSION);
}

AboutView::~AboutView() { versionLabel.Release(); }

} // namespace Tessarin
