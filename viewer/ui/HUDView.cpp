#include "viewer/ui/HUDView.h"

#include "sdk/core/QelTime.h"
#include "ui/player/MovieImpl.h"
#include "ui/script/ExternalValueInterface.h"
#include "viewer/Viewport.h"
#include "viewer/render/Renderer.h"
#include "viewer/ui/HUDViewHandler.h"
#include "viewer/ui/UIManager.h"

#include <algorithm>
#include <vector>

namespace Tessarin {

HUDView::HUDView(UIManager* manager, Viewport* viewport, Vantorium::Wqo::Loader* loader)
    : UIViewInstance(manager, viewport, "hud.swf", loader)
{
    if (!movie) return;
    InstallHandler(new HUDViewHandler(viewport));
    Fetch(cameraList, "CameraList");
    Fetch(takeList, "TakeList");
    Fetch(shadingModeButton, "ShadingModeBtn");
    Fetch(wireframeOverlayCheckBox, "WireframeOverlayCb");
    Fetch(lightsCheckBox, "LightsCb");
    Fetch(tessellationCheckBox, "TessellationCb");
    Fetch(playButton, "PlayBtn");
    Fetch(loopCheckBox, "LoopCb");
    Fetch(timeSlider, "TimeSlider");
    Fetch(timeLabel, "TimeLabel");
    Fetch(timeRemainingLabel, "TimeRemainingLabel");
}

HUDView::~HUDView()
{
    timeRemainingLabel.Release();
    timeLabel.Release();
    timeSlider.Release();
    loopCheckBox.Release();
    playButton.Release();
    tessellationCheckBox.Release();
    lightsCheckBox.Release();
    wireframeOverlayCheckBox.Release();
    shadingModeButton.Release();
    takeList.Release();
    cameraList.Release();
}

void HUDView::Show()
{
    if (shown) return;
    shown = true;
    if (movie) InvokeRoot("root.Show", "");
    if (manager && manager->GetViewCount() > 0) manager->ShowMessageView();
}

void HUDView::Hide()
{
    if (!shown) return;
    shown = false;
    if (movie) InvokeRoot("root.Hide", "");
    if (manager && manager->GetViewCount() > 0) manager->HideView(kViewMessage);
}

void HUDView::Toggle()
{
    shown = !shown;
    if (movie) InvokeRoot("root.Toggle", "");
    if (manager && manager->GetViewCount() > 0) manager->ToggleView(kViewMessage);
}

bool HUDView::Advance(float seconds)
{
    if (!UIViewInstance::Advance(seconds)) return false;
    if (IsUsable(playButton)) {
        // Written only when it differs, so a press the movie already shows is not written back.
        ExternalValue selected;
        if (playButton.pObjectInterface->GetMember(playButton.Data, "selected", &selected) &&
            selected.GetCode() == ExternalValue::Type_Boolean && selected.GetBoolean() != viewport->IsPlaying())
            SetBool(playButton, "selected", viewport->IsPlaying());
    }
    SetNumber(timeSlider, "value", viewport->GetCurrentFrame());
    SetText(timeLabel, "text", viewport->GetCurrentTimeText());
    SetText(timeRemainingLabel, "text", viewport->GetEndTimeText());
    return true;
}

const char* HUDView::ShadingLabel(int mode)
{
    static const char* const kLabels[] = {"wireframe", "faceted", "shaded", "textured"};
    return mode >= 0 && mode < 4 ? kLabels[mode] : nullptr;
}

void HUDView::Refresh()
{
    if (!movie || !viewport) return;
    Renderer* renderer = viewport->GetRenderer();

    std::vector<QelString> names;
    for (int i = 0; i < viewport->GetCameraCount(); ++i) names.push_back(viewport->GetCameraName(i));
    std::vector<const char*> items;
    for (const QelString& n : names) items.push_back(n.Buffer());
    FillList(cameraList, items.data(), int(items.size()), std::min(int(items.size()), kMaxListRows),
             viewport->GetCameraIndex());

    if (renderer) {
        if (const char* label = ShadingLabel(renderer->ShadingMode))
            if (IsUsable(shadingModeButton))
                shadingModeButton.pObjectInterface->GotoLabeledFrame(shadingModeButton.Data, label, true);
        SetBool(wireframeOverlayCheckBox, "selected", renderer->WireframeOverlayEnable);
        SetBool(lightsCheckBox, "selected", renderer->LightsEnable);
        SetBool(tessellationCheckBox, "selected", renderer->TessellationEnable);
        SetBool(tessellationCheckBox, "enabled", renderer->TessellationSupported());
    }

    // Without takes the list still offers one, named as a take beyond the list is.
    names.clear();
    const int takes = std::max(int(viewport->GetTakes().GetCount()), 1);
    for (int i = 0; i < takes; ++i) names.push_back(viewport->GetTakeName(i));
    items.clear();
    for (const QelString& n : names) items.push_back(n.Buffer());
    FillList(takeList, items.data(), takes, std::min(takes, kMaxListRows), viewport->GetTakeIndex());

    SetBool(loopCheckBox, "selected", viewport->GetLoopEnable());

    QelTime start, end;
    viewport->GetTimeSpan(start, end);
    const QelTimeMode mode = QelTime::GetGlobalTimeMode();
    const bool snapping = viewport->GetSnapOnFramesEnable();
    SetNumber(timeSlider, "minimum", start.GetFrameCountPrecise(mode));
    SetNumber(timeSlider, "maximum", end.GetFrameCountPrecise(mode));
    SetBool(timeSlider, "snapping", snapping);
    SetNumber(timeSlider, "snapInterval", snapping ? 1.0 : 0.0);
}

} // namespace Tessarin
