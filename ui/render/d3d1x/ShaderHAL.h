// ShaderHAL: the HAL of back ends that draw with shaders. It holds what such back ends share and
// the device does not decide: the blend-mode table (one equation per mode, a second set used for
// sources whose colour is already weighted by alpha, and a state that writes no colour), and the
// slot that clears mask areas from the stencil.
#pragma once

#include "ui/render/core/HAL.h"

namespace Vantorium::Render {

class ShaderHAL : public HAL {
public:
    enum BlendOp : uint8_t { Op_Add, Op_RevSubtract, Op_Max, Op_Min };
    enum BlendFactor : uint8_t {
        F_Zero, F_One, F_SrcAlpha, F_InvSrcAlpha, F_DestColor, F_InvDestColor,
    };
    struct BlendEquation {
        uint8_t Op;
        uint8_t SrcColor, DestColor, SrcAlpha, DestAlpha;
    };
    static constexpr uint32_t BlendModeCount = 18;

    using HAL::HAL;

    // The equation of a blend mode (modes past the table read as mode 0); with sourceAlpha a source
    // colour factor of SrcAlpha becomes One.
    static BlendEquation GetBlendEquation(uint32_t mode, bool sourceAlpha);

    // Lowers the stencil of the given mask areas (unit squares under their matrices) to the
    // current mask depth.
    virtual void drawMaskClearRectangles(const HMatrix* areas, uint32_t count) = 0;
};

} // namespace Vantorium::Render
