#include "viewer/ui/MenuViewHandler.h"

#include "viewer/Viewport.h"
#include "viewer/ui/UIManager.h"

#include <cstring>

namespace Tessarin {

namespace {

struct PageCall {
    const char* name;
    const char* address;
};

const PageCall kPages[] = {
    {"OnWebsiteBtnPress", "https://orvanta.example.org/"},
    {"OnSamplesBtnPress", "https://orvanta.example.org/downloads/orvanta-samples.zip"},
    {"OnPrivacyBtnPress", "https://orvanta.example.org/privacy"},
    {"OnHelpBtnPress", "https://orvanta.example.org/forum"},
};

} // namespace

void MenuViewHandler::Callback(Vantorium::Wqo::MovieImpl*, const char* name, const Vantorium::Wqo::ExternalValue*,
                               unsigned)
{
    if (!name || !viewport) return;
    for (const PageCall& page : kPages) {
        if (std::strcmp(name, page.name) != 0) continue;
        viewport->Fire(kEventOpenUrl, const_cast<char*>(page.address));
        return;
    }
    UIManager* ui = viewport->GetUIManager();
    if (!ui) return;
    if (std::strcmp(name, "OnAboutBtnPress") == 0) ui->SetViewsVisible(kAboutViewSet);
    else if (std::strcmp(name, "OnBackBtnPress") == 0) ui->SetViewsVisible(kDefaultViewSet);
}

} // namespace Tessarin
