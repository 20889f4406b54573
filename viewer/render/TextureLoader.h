// Turning image files into shader-resource views on the device: the DDS loader (every header form,
// retried with the device's side limit when the texture is refused), the image loader for PNG and
// JPEG (reduced to the device's side limit, MIP chain generated when the format allows it), and the
// plain RGBA path for pixels decoded elsewhere.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "viewer/render/image/ImageResult.h"

#include <cstddef>
#include <cstdint>

namespace Platform::Gfx {
class Device;
class DeviceContext;
class ShaderResourceView;
} // namespace Platform::Gfx

namespace Tessarin {

enum class TextureKind { Texture2D, Cube, Volume };

// The largest side a device of the feature level takes: for images (WIC-style loading), and in the
// DDS retry for 2D textures, cube maps and volumes.
uint32_t LargestImageSide(Platform::Gfx::FeatureLevel level);
uint32_t LargestDdsSide(Platform::Gfx::FeatureLevel level, TextureKind kind);

// largestSide 0: the feature level's. Levels beyond it are skipped; a single level beyond what the
// device takes is FileTooLarge, before anything is allocated for it.
ImageResult LoadDdsTexture(Platform::Gfx::Device* device, const uint8_t* bytes, size_t size, uint32_t largestSide,
                           Platform::Gfx::ShaderResourceView** view);
// largestSide 0: the feature level's. With a context the MIP chain is generated when the format
// supports it.
ImageResult LoadImageTexture(Platform::Gfx::Device* device, Platform::Gfx::DeviceContext* context,
                             const uint8_t* bytes, size_t size, uint32_t largestSide,
                             Platform::Gfx::ShaderResourceView** view);
// RGBA8 pixels, rows of width x 4 bytes; a full MIP chain when the device generates one for the
// format. False with "Failed to create 2D texture!" when the texture cannot be made.
bool CreateRgbaTexture(Platform::Gfx::ShaderResourceView** view, uint32_t width, uint32_t height, size_t byteSize,
                       const uint8_t* pixels, Platform::Gfx::Device* device, Platform::Gfx::DeviceContext* context);

} // namespace Tessarin
