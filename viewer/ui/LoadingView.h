// The loading view (index 4, "loading.swf"): shown alone while a scene imports, with the import's
// progress and one usage tip each time it shows. The tips come in an order shuffled once when the
// view is made; on hardware without tessellation the tessellation tips are skipped.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class LoadingView : public UIViewInstance {
public:
    static constexpr int kTipCount = 55;
    static const char* const kTips[kTipCount];

    LoadingView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
    ~LoadingView() override;

    // Also the title, the progress text and the progress bar.
    bool Advance(float seconds) override;
    // Shows the next tip.
    void Refresh() override;

    // The next tip's text ("Tip: " and the tip), moving the cursor past the tips the hardware
    // cannot use.
    QelString NextTip();
    const QelArray<int64_t>& GetTipOrder() const { return tipOrder; }
    int GetTipCursor() const { return tipCursor; }

private:
    ExternalValue titleLabel;
    ExternalValue progressLabel;
    ExternalValue progressBar;
    ExternalValue tipLabel;
    int32_t tipCursor = 0;
    QelArray<int64_t> tipOrder;
};

} // namespace Tessarin
