#include "viewer/ui/HUDViewHandler.h"

#include "viewer/Viewport.h"
#include "viewer/ui/CallbackArguments.h"
#include "viewer/ui/UIManager.h"

#include <cstring>

namespace Tessarin {

namespace {

struct PressCall {
    const char* name;
    void (*run)(Viewport&);
};

const ViewportIntCall kHudIntCalls[] = {
    {"OnCameraListChange", &Viewport::SetCamera},
    {"OnShadingModeListPress", &Viewport::SetShadingMode},
    {"OnTakeListChange", &Viewport::SetTake},
};
const ViewportBoolCall kHudBoolCalls[] = {
    {"OnWireframeOverlayCbPress", &Viewport::SetWireframeOverlayEnable},
    {"OnLightsCbPress", &Viewport::SetLightsEnable},
    {"OnTessellationCbPress", &Viewport::SetTessellationEnable},
    {"OnLoopCbPress", &Viewport::SetLoopEnable},
};
const PressCall kPressCalls[] = {
    {"OnPlayBtnPress", [](Viewport& v) { v.TogglePlay(); }},
    {"OnFrameAllBtnPress", [](Viewport& v) { v.FrameAll(); }},
    {"OnOpenBtnPress", [](Viewport& v) { v.Fire(kEventOpenDialog, nullptr); }},
    {"OnSettingsBtnPress",
     [](Viewport& v) {
         if (UIManager* ui = v.GetUIManager()) ui->SetViewsVisible(kSettingsViewSet);
     }},
    {"OnRewindBtnPress", [](Viewport& v) { v.GoToStart(); }},
    {"OnStepBackBtnPress", [](Viewport& v) { v.StepBackward(); }},
    {"OnStepForwardBtnPress", [](Viewport& v) { v.StepForward(); }},
    {"OnFastForwardBtnPress", [](Viewport& v) { v.GoToEnd(); }},
};

} // namespace

void HUDViewHandler::Callback(Vantorium::Wqo::MovieImpl*, const char* name, const Vantorium::Wqo::ExternalValue* args,
                              unsigned argCount)
{
    // A script's call() without a name arrives with none.
    if (!name || !viewport) return;
    if (argCount == 0) {
        for (const PressCall& c : kPressCalls)
            if (std::strcmp(name, c.name) == 0) return c.run(*viewport);
        return;
    }
    if (!args) return;
    if (std::strcmp(name, "OnTimeSliderChange") == 0) {
        double frames = 0.0;
        if (ReadNumberArgument(args[0], frames)) viewport->SetTimeFromFrames(frames);
        return;
    }
    for (const ViewportIntCall& c : kHudIntCalls) {
        if (std::strcmp(name, c.name) != 0) continue;
        int32_t position = 0;
        if (ReadIntArgument(args[0], position)) (viewport->*c.set)(position);
        return;
    }
    for (const ViewportBoolCall& c : kHudBoolCalls) {
        if (std::strcmp(name, c.name) != 0) continue;
        bool on = false;
        if (ReadBoolArgument(args[0], on)) (viewport->*c.set)(on);
        return;
    }
}

} // namespace Tessarin
