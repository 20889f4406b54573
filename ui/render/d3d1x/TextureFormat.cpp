#include "ui/render/d3d1x/TextureFormat.h"

namespace Vantorium::Render::D3D1x {

using Platform::Gfx::Format;

bool TextureFormat::IsCompressed() const
{
    switch (DeviceFormat) {
    case Format::BC1_Unorm: case Format::BC2_Unorm: case Format::BC3_Unorm: case Format::BC7_Unorm: return true;
    default: return false;
    }
}

uint64_t TextureFormat::RowBytes(uint32_t width) const
{
    const uint64_t blocks = (uint64_t(width) + 3) / 4;
    switch (DeviceFormat) {
    case Format::BC1_Unorm: return blocks * 8;
    case Format::BC2_Unorm: case Format::BC3_Unorm: case Format::BC7_Unorm: return blocks * 16;
    case Format::A8_Unorm: return width;
    default: return uint64_t(width) * 4;
    }
}

uint32_t TextureFormat::RowCount(uint32_t height) const { return IsCompressed() ? (height + 3) / 4 : height; }

} // namespace Vantorium::Render::D3D1x
