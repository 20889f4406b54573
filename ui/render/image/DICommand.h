// DICommand: one pixel operation on a drawable image, a value object that names its destination,
// carries its parameters and runs itself on the CPU (over mapped pixels) or on the GPU (through
// the HAL). Commands are built on the caller's stack and copied by size into queue pages, so a
// class holds nothing but counted references (and, for palette maps, its own table). Which path
// runs follows from the class's static flags and the bits the HAL adds for its kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

class DrawableImage;
class HAL;
class Image;
class ImageData;
class Renderer2D;

enum DICommandKind : uint32_t {
    DIKind_CreateTexture = 2,
    DIKind_Clear = 3,
    DIKind_ApplyFilter = 4,
    DIKind_Draw = 5,
    DIKind_CopyChannel = 6,
    DIKind_CopyPixels = 7,
    DIKind_ColorTransform = 8,
    DIKind_Compare = 9,
    DIKind_FillRect = 10,
    DIKind_FloodFill = 11,
    DIKind_GetColorBoundsRect = 12,
    DIKind_GetPixel32 = 13,
    DIKind_GetPixels = 14,
    DIKind_Histogram = 15,
    DIKind_HitTest = 16,
    DIKind_Merge = 17,
    DIKind_Noise = 18,
    DIKind_PaletteMap = 19,
    DIKind_PerlinNoise = 20,
    DIKind_PixelDissolve = 21,
    DIKind_SetPixel32 = 22,
    DIKind_SetPixels = 23,
    DIKind_Scroll = 24,
    DIKind_Threshold = 25,
};

enum DIFlags : uint32_t {
    DIFlag_CPUCapable = 0x01,
    DIFlag_GPUModifies = 0x02,
    DIFlag_GPUCapable = 0x04,
    DIFlag_GPUKeepsContents = 0x08,
    DIFlag_Immediate = 0x10,
    DIFlag_ReadOnly = 0x20,
};

// Channel bits of the commands that name channels.
enum DIChannel : uint32_t { DIChannel_Red = 1, DIChannel_Green = 2, DIChannel_Blue = 4, DIChannel_Alpha = 8 };

// Integer rectangle (x2, y2 exclusive) and point of the commands.
struct DIRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const DIRect&) const = default;
};
struct DIPoint {
    int32_t x = 0, y = 0;
    bool operator==(const DIPoint&) const = default;
};

struct DICommandContext {
    Renderer2D* Renderer = nullptr;
    HAL* Hal = nullptr;
};

class DICommand {
public:
    explicit DICommand(DrawableImage* image = nullptr);
    DICommand(const DICommand& other);
    DICommand& operator=(const DICommand&) = delete;
    virtual ~DICommand();

    virtual uint32_t GetKind() const = 0;
    virtual uint32_t GetStaticFlags() const = 0;
    // Static flags plus the HAL's bits for the kind, when the destination's context names a HAL.
    virtual uint32_t GetFlags() const;
    virtual size_t GetSize() const = 0;
    // Writes up to two source images into out (zeroed by the caller) and returns their count.
    virtual unsigned GetSourceImages(Image** out) const
    {
        (void)out;
        return 0;
    }
    virtual void ExecuteGPU(const DICommandContext& context) { (void)context; }
    // sources: the sources' pixels in GetSourceImages order, or null without sources.
    virtual void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
    {
        (void)context, (void)dest, (void)sources;
    }

    // Render thread: chooses the CPU or the GPU path and runs it.
    void ExecuteOnRenderThread(const DICommandContext& context);
    // Runs the command on the calling thread when it is immediate and every image's CPU pixels
    // are current; false means it must be queued.
    bool ExecuteImmediately(DrawableImage* image);
    // Maps the sources and runs the CPU body; false (nothing run) when a source has no pixels.
    bool ExecuteCPUOnImages(const DICommandContext& context, DrawableImage* image, Image* const* sources,
                            unsigned count);

    DrawableImage* GetImage() const { return pImage; }

protected:
    DrawableImage* pImage;
};

// Gives a command class its kind, static flags and size from the class's constants.
template <typename C, typename Base = DICommand> class DICommandImpl : public Base {
public:
    using Base::Base;
    uint32_t GetKind() const override { return C::Kind; }
    uint32_t GetStaticFlags() const override { return C::StaticFlags; }
    size_t GetSize() const override { return sizeof(C); }
};

} // namespace Vantorium::Render
