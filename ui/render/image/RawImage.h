// RawImage: an image that owns its pixel memory, one block per plane holding the plane's whole
// level chain. Made by RawImage::Create and by the decoders.
#pragma once

#include "ui/render/image/Image.h"
#include "ui/render/image/ImageData.h"

namespace Vantorium::Render {

class RawImage : public Image {
public:
    static RawImage* Create(uint32_t format, unsigned levelCount, ImageSize size, uint32_t use,
                            MemoryHeap* heap = nullptr, ImageUpdateSync* sync = nullptr);
    ~RawImage() override;

    uint32_t GetImageKind() const override { return ImageKind_Raw; }
    uint32_t GetPixelFormat() const override { return Data.Format; }
    ImageSize GetDimensions() const override { return {Data.Planes[0].Width, Data.Planes[0].Height}; }
    unsigned GetLevelCount() const override { return Data.LevelCount; }
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override;
    uint32_t GetUseFlags() const override { return Data.Use; }
    bool MapPixels(ImageData& out, unsigned firstLevel, unsigned levelCount) override;
    bool UnmapPixels() override;
    // Reuses a texture of the same manager; otherwise asks the manager for a new one and releases
    // the one it replaces.
    Texture* GetTexture(TextureManager* manager) override;

    void FreeData();
    bool GetImageData(ImageData& out) const;
    const ImageData& GetData() const { return Data; }
    ImageData& GetData() { return Data; }

private:
    explicit RawImage(ImageUpdateSync* sync) : Image(sync) {}
    ImageData Data;
};

} // namespace Vantorium::Render
