// A texture format of this back end: the image format it serves, the row copy that writes that
// image format into the device format, and the device format itself. 24-bit images are kept as
// 32-bit textures with opaque alpha.
#pragma once

#include "platform/gfx/GfxFormat.h"
#include "ui/render/image/TextureFormat.h"

namespace Vantorium::Render::D3D1x {

class TextureFormat : public Render::TextureFormat {
public:
    TextureFormat(uint32_t imageFormat, Platform::Gfx::Format deviceFormat, RowCopyFunc copy)
        : Render::TextureFormat(imageFormat, copy), DeviceFormat(deviceFormat)
    {
    }
    Platform::Gfx::Format GetDeviceFormat() const { return DeviceFormat; }
    bool IsCompressed() const;
    // Bytes of one row of width texels (of one row of 4 x 4 blocks when compressed).
    uint64_t RowBytes(uint32_t width) const;
    // Rows of data for a level of that height.
    uint32_t RowCount(uint32_t height) const;

private:
    Platform::Gfx::Format DeviceFormat;
};

} // namespace Vantorium::Render::D3D1x
