// Texture and DepthStencilSurface: the counted GPU objects a texture manager makes. The render
// core only passes them around (fill descriptions, pooled render targets); what they hold on the
// device belongs to the back end that derives from them. Counts are atomic: textures are released
// from whichever thread drops the last image.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

#include "ui/render/image/ImageFormat.h"

#include <atomic>
#include <cstdint>

namespace Vantorium::Render {

class ImageBase;
class ImageData;
class MappedTextureBase;
class TextureFormat;
class TextureManager;
class TextureManagerLocks;
struct ImagePlane;

// One block of rows a back end uploads: a plane's level from source memory.
struct TextureUpdateRegion {
    unsigned Plane = 0;
    unsigned Level = 0;
    const ImagePlane* Source = nullptr;
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
};

// How a back end wants a texture filled.
struct TextureUpdateInfo {
    unsigned ResizeKind = 0; // 0: derive from the format
    uint32_t StagingFormat = 0;
    bool PlainCopy = false; // device memory is not written row by row through the format's copy
};

class Texture : public RefCountBase<Texture, 3> {
public:
    // States: waiting for initialisation, failed, ready, device lost, manager gone.
    enum State : uint32_t { State_Waiting = 0, State_Failed = 1, State_Ready = 2, State_DeviceLost = 3, State_ManagerGone = 4 };
    enum Flags : uint8_t { Flag_Rescaled = 0x01, Flag_CpuMipmaps = 0x02, Flag_SkipUpdates = 0x04 };

    Texture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height, uint8_t levelCount = 1);
    ~Texture() override;

    // Creates the device resources: state Ready or Failed. A texture without a device is ready.
    virtual bool Initialize();
    // Clears the image the texture belongs to (under the texture lock).
    virtual void DetachImage();
    // The manager is going: the texture leaves it and its image loses it (reason 0).
    virtual void LoseManager();
    // The device was lost: the image keeps the texture (reason 1) until it is made again.
    virtual void LoseDevice();
    // Bytes of level 0 (count 1 written when asked).
    uint64_t GetLevelByteSize(unsigned* count = nullptr) const;

    // Maps levels through the manager and describes them in out (count 0: all from first).
    virtual bool MapLevels(ImageData& out, unsigned firstLevel, unsigned levelCount);
    // Ends the current mapping, applying it; false when there is none.
    virtual bool Unmap();
    // Refills the levels from the image (rescaled, with CPU mips, through staging as the back end
    // asks); render thread, manager serviced. False without an image or staging memory.
    virtual bool Update();
    // Device work of an update: uploading rows, the fill plan, finishing an unmapped fill.
    virtual bool UpdateRegions(const TextureUpdateRegion* regions, unsigned count)
    {
        (void)regions, (void)count;
        return false;
    }
    virtual void GetUpdateInfo(TextureUpdateInfo* out, uint8_t flags, uint32_t format) const
    {
        (void)flags;
        *out = TextureUpdateInfo{0, format, false};
    }
    virtual void FinishUpdate(const ImageData& source) { (void)source; }
    // Size of device texture i (differs from the image's when rescaled).
    virtual ImageSize GetDeviceSize(unsigned index) const
    {
        (void)index;
        return {Width, Height};
    }

    // Reports a back end makes to the manager's observer, if any: initialised (state Ready),
    // re-initialised after a device loss, device textures released.
    void ReportInitialized();
    void ReportRestored();
    void ReportReleased();

    MappedTextureBase* GetMapping() const { return pMapping; }
    void SetMapping(MappedTextureBase* mapping) { pMapping = mapping; }
    TextureFormat* GetTextureFormat() const { return pFormat; }
    void SetTextureFormat(TextureFormat* format) { pFormat = format; }
    uint8_t GetTextureFlags() const { return TextureFlags; }
    void SetTextureFlags(uint8_t flags) { TextureFlags = flags; }

    ImageBase* GetImage() const { return pImage; }
    void SetImage(ImageBase* image);
    uint32_t GetState() const;
    void SetState(uint32_t state);
    // Counts the changes of the pixels in place (a drawable image's): what was made from them
    // earlier, such as a cached filter result, is stale once it moved on.
    uint32_t GetContentStamp() const { return ContentStamp.load(std::memory_order_acquire); }
    void MarkContentChanged() { ContentStamp.fetch_add(1, std::memory_order_acq_rel); }
    uint32_t GetUse() const { return Use; }
    void SetUse(uint32_t use) { Use = uint16_t(use); }
    TextureManagerLocks* GetLocks() const { return pLocks; }

    TextureManager* GetManager() const { return pManager; }
    uint32_t GetFormat() const { return Format; }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    unsigned GetLevelCount() const { return LevelCount; }
    // Maps texels to texture coordinates: 1/width and 1/height on the diagonal.
    virtual void GetCoordinateMatrix(Matrix2x4* out) const
    {
        *out = Matrix2x4::Scaling(Width ? 1.0f / float(Width) : 0.0f, Height ? 1.0f / float(Height) : 0.0f);
    }

private:
    TextureManager* pManager;
    uint32_t Format;
    uint32_t Width;
    uint32_t Height;
    uint8_t LevelCount;
    uint16_t Use = 0;
    std::atomic<uint32_t> ContentStamp{0};
    TextureManagerLocks* pLocks = nullptr;
    ImageBase* pImage = nullptr;
    uint32_t TextureState = State_Waiting;
    uint8_t TextureFlags = 0;
    MappedTextureBase* pMapping = nullptr;
    TextureFormat* pFormat = nullptr;
};

class DepthStencilSurface : public RefCountBase<DepthStencilSurface, 3> {
public:
    enum State : uint32_t { State_Waiting = 0, State_Failed = 1, State_Ready = 2 };
    DepthStencilSurface(uint32_t width, uint32_t height) : Width(width), Height(height) {}
    // Creates the device surface; a surface without a device is ready.
    virtual bool Initialize()
    {
        SetState(State_Ready);
        return true;
    }
    // Initialize, leaving the state Failed when it failed without saying so.
    void InitializeOrFail()
    {
        if (!Initialize() && GetState() == State_Waiting) SetState(State_Failed);
    }
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    // Read by a waiting creator under the manager's service mutex.
    uint32_t GetState() const { return SurfaceState.load(); }
    void SetState(uint32_t state) { SurfaceState.store(state); }

private:
    uint32_t Width;
    uint32_t Height;
    std::atomic<uint32_t> SurfaceState{State_Waiting};
};

// Bits per pixel of an image format code (only its low 12 bits count); 0 for unknown codes.
unsigned GetImageFormatBitsPerPixel(uint32_t format);

} // namespace Vantorium::Render
