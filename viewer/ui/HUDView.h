// The HUD view (index 1, "hud.swf"): the control bar over the 3D view. It shows the camera and
// take lists, the shading mode, the overlay, light, tessellation and loop switches, the play
// state and the time slider with its two labels; Show, Hide and Toggle run the movie's own
// animation (the message view follows) and leave it drawn.
#pragma once

#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class HUDView : public UIViewInstance {
public:
    // Lists show at most this many rows at once.
    static constexpr int kMaxListRows = 10;

    HUDView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
    ~HUDView() override;

    void Show() override;
    void Hide() override;
    void Toggle() override;
    // Also the play button, the time slider and the time labels.
    bool Advance(float seconds) override;
    void Refresh() override;

    // The frame label of a shading mode, or null for another value.
    static const char* ShadingLabel(int mode);

private:
    ExternalValue cameraList;
    ExternalValue takeList;
    ExternalValue shadingModeButton;
    ExternalValue wireframeOverlayCheckBox;
    ExternalValue lightsCheckBox;
    ExternalValue tessellationCheckBox;
    ExternalValue playButton;
    ExternalValue loopCheckBox;
    ExternalValue timeSlider;
    ExternalValue timeLabel;
    ExternalValue timeRemainingLabel;
};

} // namespace Tessarin
