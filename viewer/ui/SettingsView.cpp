#include "viewer/ui/SettingsView.h"

#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/SettingsViewHandler.h"
#include "viewer/ui/UIManager.h"

#include <cstdio>

namespace Tessarin {

namespace {

const char* const kDisplayModes[] = {"Presentation", "Models Only", "All"};
const char* const kShadingModes[] = {"Wireframe", "Faceted", "Shaded", "Textured"};
const char* const kTessellationModes[] = {"Static", "Dynamic"};
const char* const kTimeModes[] = {"Timecode", "Frames"};
const char* const kInterfaceScales[] = {"50%", "75%", "100%", "125%", "150%"};

template <size_t N> constexpr int Count(const char* const (&)[N]) { return int(N); }

} // namespace

SettingsView::SettingsView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "settings.swf", loader)
{
    if (!movie) return;
    InstallHandler(new SettingsViewHandler(viewport));
    const Renderer* r = viewport ? viewport->GetRenderer() : nullptr;
    Fetch(showGridCheckBox, "SettingsPanel.ShowGridCb");
    Fetch(showAxisCheckBox, "SettingsPanel.ShowAxisCb");
    Fetch(showStatisticsCheckBox, "SettingsPanel.ShowStatisticsCb");
    Fetch(displayModeList, "SettingsPanel.DisplayModeList");
    FillList(displayModeList, kDisplayModes, Count(kDisplayModes), Count(kDisplayModes), r ? r->DisplayMode : 0);
    Fetch(shadingModeList, "SettingsPanel.ShadingModeList");
    FillList(shadingModeList, kShadingModes, Count(kShadingModes), Count(kShadingModes), r ? r->ShadingMode : 0);
    Fetch(wireframeOverlayCheckBox, "SettingsPanel.WireframeOverlayCb");
    Fetch(lightsCheckBox, "SettingsPanel.LightsCb");
    Fetch(shadowsCheckBox, "SettingsPanel.ShadowsCb");
    Fetch(tessellationCheckBox, "SettingsPanel.TessellationCb");
    Fetch(tessellationModeList, "SettingsPanel.TessellationModeList");
    FillList(tessellationModeList, kTessellationModes, Count(kTessellationModes), Count(kTessellationModes),
             r ? r->TessellationMode : 0);
    Fetch(tessellationFactorSlider, "SettingsPanel.TessellationFactorSlider");
    Fetch(tessellationFactorLabel, "SettingsPanel.TessellationFactor");
    Fetch(timeModeList, "SettingsPanel.TimeModeList");
    FillList(timeModeList, kTimeModes, Count(kTimeModes), Count(kTimeModes), viewport ? viewport->GetTimeProtocol() : 0);
    Fetch(snapOnFramesCheckBox, "SettingsPanel.SnapOnFramesCb");
    Fetch(deformationsCheckBox, "SettingsPanel.DeformationsCb");
    Fetch(interfaceScaleList, "SettingsPanel.InterfaceScaleList");
    FillList(interfaceScaleList, kInterfaceScales, Count(kInterfaceScales), Count(kInterfaceScales),
             UIManager::ScaleToPosition(manager ? manager->GetInterfaceScale() : 1.0f));
    Fetch(verticalSyncCheckBox, "SettingsPanel.VerticalSyncCb");
    Fetch(cullingCheckBox, "SettingsPanel.CullingCb");
}

SettingsView::~SettingsView()
{
    cullingCheckBox.Release();
    verticalSyncCheckBox.Release();
    interfaceScaleList.Release();
    deformationsCheckBox.Release();
    snapOnFramesCheckBox.Release();
    timeModeList.Release();
    tessellationFactorLabel.Release();
    tessellationFactorSlider.Release();
    tessellationModeList.Release();
    tessellationCheckBox.Release();
    shadowsCheckBox.Release();
    lightsCheckBox.Release();
    wireframeOverlayCheckBox.Release();
    shadingModeList.Release();
    displayModeList.Release();
    showStatisticsCheckBox.Release();
    showAxisCheckBox.Release();
    showGridCheckBox.Release();
}

void SettingsView::FormatFactor(char* buffer, size_t size, int mode, float factor)
{
    std::snprintf(buffer, size, mode == 0 ? "%.1f" : "%.0f pixels", double(factor));
}

void SettingsView::Refresh()
{
    if (!movie || !viewport) return;
    const Renderer* r = viewport->GetRenderer();
    if (!r) return;
    const bool supported = r->TessellationSupported();
    SetBool(showGridCheckBox, "selected", r->ShowGrid);
    SetBool(showAxisCheckBox, "selected", r->ShowAxis);
    SetBool(showStatisticsCheckBox, "selected", r->ShowStatistics);
    SetInt(displayModeList, "selectedIndex", r->DisplayMode);
    SetInt(shadingModeList, "selectedIndex", r->ShadingMode);
    SetBool(wireframeOverlayCheckBox, "selected", r->WireframeOverlayEnable);
    SetBool(lightsCheckBox, "selected", r->LightsEnable);
    SetBool(shadowsCheckBox, "selected", r->ShadowsEnable);
    SetBool(tessellationCheckBox, "selected", r->TessellationEnable);
    SetBool(tessellationCheckBox, "enabled", supported);
    SetInt(tessellationModeList, "selectedIndex", r->TessellationMode);
    SetBool(tessellationModeList, "enabled", supported);
    if (r->TessellationMode == 0) {
        SetInt(tessellationFactorSlider, "minimum", 1);
        SetInt(tessellationFactorSlider, "maximum", 32);
        SetNumber(tessellationFactorSlider, "snapInterval", 0.1);
    } else {
        SetInt(tessellationFactorSlider, "minimum", 4);
        SetInt(tessellationFactorSlider, "maximum", 128);
        SetBool(tessellationFactorSlider, "snapping", true);
        SetNumber(tessellationFactorSlider, "snapInterval", 1.0);
    }
    SetNumber(tessellationFactorSlider, "value", double(r->TessellationFactor));
    SetBool(tessellationFactorSlider, "enabled", supported);
    SetBool(tessellationFactorSlider, "snapping", true);
    char label[32];
    FormatFactor(label, sizeof label, r->TessellationMode, r->TessellationFactor);
    SetText(tessellationFactorLabel, "text", label);
    SetInt(timeModeList, "selectedIndex", viewport->GetTimeProtocol());
    SetBool(snapOnFramesCheckBox, "selected", viewport->GetSnapOnFramesEnable());
    SetBool(deformationsCheckBox, "selected", r->DeformationsEnable);
    SetInt(interfaceScaleList, "selectedIndex", UIManager::ScaleToPosition(manager ? manager->GetInterfaceScale() : 1.0f));
    SetBool(verticalSyncCheckBox, "selected", r->GetVerticalSyncEnable());
    SetBool(cullingCheckBox, "selected", r->CullingEnable);
}

} // namespace Tessarin
