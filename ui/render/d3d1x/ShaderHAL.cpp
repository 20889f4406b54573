#include "ui/render/d3d1x/ShaderHAL.h"

namespace Vantorium::Render {

namespace {

using E = ShaderHAL::BlendEquation;
constexpr uint8_t Add = ShaderHAL::Op_Add, Rev = ShaderHAL::Op_RevSubtract, Max = ShaderHAL::Op_Max,
                  Min = ShaderHAL::Op_Min;
constexpr uint8_t Z = ShaderHAL::F_Zero, O = ShaderHAL::F_One, SA = ShaderHAL::F_SrcAlpha,
                  ISA = ShaderHAL::F_InvSrcAlpha, DC = ShaderHAL::F_DestColor, IDC = ShaderHAL::F_InvDestColor;

constexpr E kTable[ShaderHAL::BlendModeCount] = {
    {Add, SA, ISA, O, ISA},   // none
    {Add, SA, ISA, O, ISA},   // normal
    {Add, SA, ISA, O, ISA},   // layer
    {Add, DC, ISA, SA, ISA},  // multiply
    {Add, IDC, O, O, ISA},    // screen
    {Max, SA, O, SA, O},      // lighten
    {Min, SA, O, SA, O},      // darken
    {Add, SA, ISA, O, ISA},   // difference
    {Add, SA, O, Z, O},       // add
    {Rev, SA, O, Z, O},       // subtract
    {Add, IDC, ISA, SA, ISA}, // invert
    {Add, Z, SA, Z, SA},      // alpha: what lies below keeps the source's alpha of itself
    {Add, Z, ISA, Z, ISA},    // erase: and loses it
    {Add, SA, ISA, O, ISA},   // overlay
    {Add, SA, ISA, O, ISA},   // hardlight
    {Add, O, Z, Z, O},        // overwrite colour
    {Add, O, Z, O, Z},        // overwrite all
    {Add, O, O, O, O},        // full add
};

} // namespace

ShaderHAL::BlendEquation ShaderHAL::GetBlendEquation(uint32_t mode, bool sourceAlpha)
{
    BlendEquation e = kTable[mode < BlendModeCount ? mode : 0];
    if (sourceAlpha && e.SrcColor == F_SrcAlpha) e.SrcColor = F_One;
    return e;
}

} // namespace Vantorium::Render
