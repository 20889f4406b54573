// MemoryBufferImage: an image that keeps a file's compressed bytes and decodes them whenever its
// texture has to be filled (after a device loss too). A format of 0 marks it unusable (the bytes
// could not be had) or, for JPEG, not yet known. JPEG and PNG supply the decode.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/String.h"
#include "ui/render/image/Image.h"

namespace Vantorium {
class File;
}

namespace Vantorium::Render {

class MemoryBufferImage : public Image {
public:
    MemoryBufferImage(uint32_t format, ImageSize size, uint32_t use, ImageUpdateSync* sync, File* file,
                      int64_t dataStart, uint64_t length);

    uint32_t GetImageKind() const override { return ImageKind_Plain; }
    uint32_t GetPixelFormat() const override { return Format; }
    ImageSize GetDimensions() const override { return Size; }
    unsigned GetLevelCount() const override { return 1; }
    uint32_t GetUseFlags() const override { return Use; }
    bool MapPixels(ImageData&, unsigned, unsigned) override { return false; }
    bool UnmapPixels() override { return false; }
    Texture* GetTexture(TextureManager* manager) override;
    MemoryBufferImage* AsMemoryBufferImage() override { return this; }

    const uint8_t* GetBytes() const { return Bytes.GetData(); }
    uint64_t GetByteCount() const { return Bytes.GetSize(); }
    const String& GetPath() const { return Path; }
    void SetFormat(uint32_t format) { Format = format; }
    void SetDimensions(ImageSize size) { Size = size; }

protected:
    uint32_t Format;
    ImageSize Size;
    uint32_t Use;
    ArrayData<uint8_t> Bytes{nullptr, 3};
    String Path;
};

} // namespace Vantorium::Render
