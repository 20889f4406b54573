// Image: every picture the renderer shows. It describes its pixels, can copy them into a caller's
// ImageData, and hands out a texture made by a texture manager. The base has no pixels: kinds
// derive from it. The texture field holds one reference and changes only by atomic exchange, so
// a texture-loss notice and a destructor on two threads release it once.
#pragma once

#include "ui/render/core/Matrix2x4.h"
#include "ui/render/image/ImageBase.h"

#include <atomic>

namespace Vantorium {
class MemoryHeap;
class RefCountImpl;
}

namespace Vantorium::Render {

class Texture;
class TextureManager;
class ImageUpdateSync;
class SubImage;
class MemoryBufferImage;
class ThreadCommand;

class Image : public ImageBase {
public:
    Image() = default;
    explicit Image(ImageUpdateSync* sync) : pUpdateSync(sync) {}
    ~Image() override;

    uint32_t GetImageKind() const override { return ImageKind_Plain; }
    uint32_t GetPixelFormat() const override { return 0; }
    ImageSize GetDimensions() const override { return {}; }
    unsigned GetLevelCount() const override { return 1; }
    bool DecodeInto(ImageData&, RowCopyFunc, void*) override { return false; }
    Image* AsImage() override { return this; }

    virtual SubImage* MakeSubImage(const ImageRect& rect, MemoryHeap* heap = nullptr);
    virtual uint32_t GetUseFlags() const { return 0; }
    virtual void SetImageMatrix(const Matrix2x4& m, MemoryHeap* heap = nullptr);
    virtual void GetImageMatrix(Matrix2x4* out) const;
    virtual void SetImageMatrixInverse(const Matrix2x4& m, MemoryHeap* heap = nullptr);
    virtual void GetImageMatrixInverse(Matrix2x4* out) const;
    virtual bool MapPixels(ImageData& out, unsigned firstLevel, unsigned levelCount);
    virtual bool UnmapPixels() { return false; }
    virtual bool QueueCommand(ThreadCommand* command);
    virtual bool QueueTextureUpdate();
    // The image's texture for the manager (made through it when needed), or null. No reference is
    // added: callers that keep it add their own.
    virtual Texture* GetTexture(TextureManager* manager);
    virtual void ComputeTextureMatrix(Matrix2x4* out, TextureManager* manager);
    virtual void ComputeNormalizedTextureMatrix(Matrix2x4* out, TextureManager* manager);
    virtual void OnTextureLost(unsigned reason);
    virtual MemoryBufferImage* AsMemoryBufferImage() { return nullptr; }

    ImageUpdateSync* GetUpdateSync() const { return pUpdateSync; }

protected:
    // Puts a texture in the field (its reference passes to the image) and releases what was there.
    void ReplaceTexture(Texture* texture);
    void DropTexture();

    std::atomic<Texture*> pTexture{nullptr};
    ImageUpdateSync* pUpdateSync = nullptr;
    Matrix2x4* pMatrix = nullptr;

private:
    bool StoreMatrix(const Matrix2x4& m, MemoryHeap* heap);
};

} // namespace Vantorium::Render
