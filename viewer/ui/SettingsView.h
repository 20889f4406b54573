// The settings view (index 3, "settings.swf"): the panel that edits every persisted display
// setting. Its five lists get their items once; every Refresh sets positions, switches, the
// tessellation slider's range and its label.
#pragma once

#include "viewer/ui/UIViewInstance.h"

namespace Tessarin {

class SettingsView : public UIViewInstance {
public:
    SettingsView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader);
    ~SettingsView() override;

    void Refresh() override;

    // The tessellation factor's label: whole pixels in dynamic mode, one decimal in static mode.
    static void FormatFactor(char* buffer, size_t size, int mode, float factor);

private:
    ExternalValue showGridCheckBox;
    ExternalValue showAxisCheckBox;
    ExternalValue showStatisticsCheckBox;
    ExternalValue displayModeList;
    ExternalValue shadingModeList;
    ExternalValue wireframeOverlayCheckBox;
    ExternalValue lightsCheckBox;
    ExternalValue shadowsCheckBox;
    ExternalValue tessellationCheckBox;
    ExternalValue tessellationModeList;
    ExternalValue tessellationFactorSlider;
    ExternalValue tessellationFactorLabel;
    ExternalValue timeModeList;
    ExternalValue snapOnFramesCheckBox;
    ExternalValue deformationsCheckBox;
    ExternalValue interfaceScaleList;
    ExternalValue verticalSyncCheckBox;
    ExternalValue cullingCheckBox;
};

} // namespace Tessarin
