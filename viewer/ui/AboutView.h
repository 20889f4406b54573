// The about view (index 5, "about.swf"): an opaque screen over the 3D view whose "Close" callback
// brings the default views back. It shows the program's version.
#pragma once

#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class AboutView : public UIViewInstance {
public:
    AboutView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
    ~AboutView() override;

private:
    ExternalValue versionLabel;
};

} // namespace Tessarin
