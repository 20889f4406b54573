#include "viewer/ui/AboutViewHandler.h"

#include "viewer/Viewport.h"
#include "viewer/ui/UIManager.h"

#include <cstring>

namespace Tessarin {

void AboutViewHandler::Callback(Vantorium::Wqo::MovieImpl*, const char* name, const Vantorium::Wqo::ExternalValue*,
                                unsigned)
{
    if (!name || !viewport || std::strcmp(name, "Close") != 0) return;
    if (UIManager* ui = viewport->GetUIManager()) ui->SetViewsVisible(kDefaultViewSet);
}

} // namespace Tessarin
