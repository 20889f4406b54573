#include "viewer/ui/SettingsViewHandler.h"

#include "viewer/Viewport.h"
#include "viewer/ui/CallbackArguments.h"
#include "viewer/ui/UIManager.h"

#include <cstring>

namespace Tessarin {

namespace {

const ViewportBoolCall kSettingsBoolCalls[] = {
    {"OnShowGridCbPress", &Viewport::SetShowGrid},
    {"OnShowAxisCbPress", &Viewport::SetShowAxis},
    {"OnShowStatisticsCbPress", &Viewport::SetShowStatistics},
    {"OnWireframeOverlayCbPress", &Viewport::SetWireframeOverlayEnable},
    {"OnLightsCbPress", &Viewport::SetLightsEnable},
    {"OnShadowsCbPress", &Viewport::SetShadowsEnable},
    {"OnTessellationCbPress", &Viewport::SetTessellationEnable},
    {"OnSnapOnFramesCbPress", &Viewport::SetSnapOnFramesEnable},
    {"OnDeformationsCbPress", &Viewport::SetDeformationsEnable},
    {"OnVerticalSyncCbPress", &Viewport::SetVerticalSyncEnable},
    {"OnCullingCbPress", &Viewport::SetCullingEnable},
};
const ViewportIntCall kSettingsIntCalls[] = {
    {"OnDisplayModeListChange", &Viewport::SetDisplayMode},
    {"OnShadingModeListChange", &Viewport::SetShadingMode},
    {"OnTessellationModeListChange", &Viewport::SetTessellationMode},
    {"OnTimeModeListChange", &Viewport::SetTimeProtocol},
};

} // namespace

void SettingsViewHandler::Callback(Vantorium::Wqo::MovieImpl*, const char* name,
                                   const Vantorium::Wqo::ExternalValue* args, unsigned argCount)
{
    if (!name || !viewport || argCount == 0 || !args) return;
    for (const ViewportBoolCall& c : kSettingsBoolCalls) {
        if (std::strcmp(name, c.name) != 0) continue;
        bool on = false;
        if (ReadBoolArgument(args[0], on)) (viewport->*c.set)(on);
        return;
    }
    for (const ViewportIntCall& c : kSettingsIntCalls) {
        if (std::strcmp(name, c.name) != 0) continue;
        int32_t position = 0;
        if (ReadIntArgument(args[0], position)) (viewport->*c.set)(position);
        return;
    }
    if (std::strcmp(name, "OnTessellationFactorSliderChange") == 0) {
        double factor = 0.0;
        if (ReadNumberArgument(args[0], factor)) viewport->SetTessellationFactor(float(factor));
    } else if (std::strcmp(name, "OnInterfaceScaleListChange") == 0) {
        int32_t position = 0;
        if (ReadIntArgument(args[0], position)) viewport->SetInterfaceScale(UIManager::PositionToScale(position));
    }
}

} // namespace Tessarin
