#include "ui/render/image/Texture.h"

#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFormat.h"
#include "ui/render/image/MappedTextureBase.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/TextureFormat.h"
#include "ui/render/image/TextureManager.h"
#include "ui/render/image/TextureManagerLocks.h"

namespace Vantorium::Render {

namespace {

// Takes the texture lock for a scope when the texture has one.
struct TextureLockScope {
    explicit TextureLockScope(TextureManagerLocks* locks) : pLocks(locks)
    {
        if (pLocks) pLocks->TextureLock.Enter();
    }
    ~TextureLockScope()
    {
        if (pLocks) pLocks->TextureLock.Leave();
    }
    TextureManagerLocks* pLocks;
};

} // namespace

Texture::Texture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height, uint8_t levelCount)
    : pManager(manager), Format(format), Width(width), Height(height), LevelCount(levelCount)
{
    if (manager) {
        pLocks = manager->GetLocks();
        if (pLocks) pLocks->AddRef();
    }
}

Texture::~Texture()
{
    if (pLocks) pLocks->Release();
}

bool Texture::Initialize()
{
    SetState(State_Ready);
    return true;
}

void Texture::SetImage(ImageBase* image)
{
    TextureLockScope lock(pLocks);
    pImage = image;
}

uint32_t Texture::GetState() const
{
    TextureLockScope lock(pLocks);
    return TextureState;
}

void Texture::SetState(uint32_t state)
{
    TextureLockScope lock(pLocks);
    TextureState = state;
}

void Texture::DetachImage() { SetImage(nullptr); }

void Texture::LoseManager()
{
    Image* image = nullptr;
    {
        TextureLockScope lock(pLocks);
        if (pManager) pManager->ForgetTexture(this);
        TextureState = State_ManagerGone;
        pManager = nullptr;
        pFormat = nullptr;
        image = pImage ? pImage->AsImage() : nullptr;
        pImage = nullptr;
    }
    if (image) image->OnTextureLost(0);
}

void Texture::LoseDevice()
{
    // A drawable image first gives up its mapping: the device memory behind it is going.
    if (ImageBase* owner = pImage; owner && owner->GetImageKind() == ImageKind_Drawable)
        static_cast<DrawableImage*>(owner)->UnmapCpuData();
    Image* image = nullptr;
    {
        TextureLockScope lock(pLocks);
        TextureState = State_DeviceLost;
        image = pImage ? pImage->AsImage() : nullptr;
    }
    if (image) image->OnTextureLost(1);
}

uint64_t Texture::GetLevelByteSize(unsigned* count) const
{
    if (count) *count = 1;
    return GetFormatLevelSize(Format, {Width, Height});
}

void Texture::ReportInitialized()
{
    TextureObserver* observer = pManager ? pManager->GetObserver() : nullptr;
    if (observer && GetState() == State_Ready) observer->OnTextureInitialized(this);
}

void Texture::ReportRestored()
{
    if (TextureObserver* observer = pManager ? pManager->GetObserver() : nullptr) observer->OnTextureRestored(this);
}

void Texture::ReportReleased()
{
    if (TextureObserver* observer = pManager ? pManager->GetObserver() : nullptr) observer->OnTextureReleased(this);
}

bool Texture::MapLevels(ImageData& out, unsigned firstLevel, unsigned levelCount)
{
    if (firstLevel >= LevelCount || !pManager) return false;
    MappedTextureBase* mapping = pManager->MapTexture(this, firstLevel, levelCount);
    if (!mapping) return false;
    out.Clear();
    out.Flags &= uint8_t(~ImageData::Flag_SeparateLevels); // Clear keeps the layout flags of a reused description
    // Records per level only when the mapping stores them so; claiming it otherwise would send
    // GetPlane past the mapping's records.
    if ((mapping->Data.Flags & ImageData::Flag_SeparateLevels) || (levelCount ? levelCount : LevelCount - firstLevel) == 1)
        out.Flags |= ImageData::Flag_SeparateLevels;
    out.Format = GetFormat();
    out.LevelCount = uint8_t(levelCount ? levelCount : LevelCount - firstLevel);
    // The records stay the mapping's: out only points at them.
    out.Planes = mapping->Data.Planes;
    out.PlaneCount = mapping->Data.PlaneCount;
    if (out.PlaneCount == 1) {
        out.InlinePlane = mapping->Data.Planes[0];
        out.Planes = &out.InlinePlane;
    }
    out.Use = Use;
    return true;
}

bool Texture::Unmap()
{
    if (!pMapping || !pManager) return false;
    pManager->UnmapTexture(this, true);
    return true;
}

namespace {

// A staging image of the fill's format and levels, described (not copied) by out.
RawImage* CreateStaging(ImageData& out, uint32_t stagingFormat, uint32_t format, unsigned levels, ImageSize size)
{
    RawImage* staging = RawImage::Create(stagingFormat, levels, size, 0);
    if (!staging) return nullptr;
    out.CopyFrom(staging->GetData());
    out.Format = (format & ImageFormat_CodeMask) | ImageFormat_Staging;
    return staging;
}

struct StagingImages {
    RawImage* First = nullptr;
    RawImage* Second = nullptr;
    ~StagingImages()
    {
        if (First) First->Release();
        if (Second) Second->Release();
    }
};

} // namespace

bool Texture::Update()
{
    const uint32_t format = GetFormat() & ImageFormat_CodeMask;
    const unsigned levels = (Use & ImageUse_GenMipmaps) ? 1 : LevelCount;
    TextureUpdateInfo info;
    GetUpdateInfo(&info, uint8_t(TextureFlags & (Flag_Rescaled | Flag_CpuMipmaps)), format);

    TextureLockScope lock(pLocks);
    if (!pImage || (TextureFlags & Flag_SkipUpdates) || !pManager) return false;
    TextureManager* manager = pManager;
    const bool mappable = manager->IsFormatMappable(pFormat);
    const RowCopyFunc copy = info.PlainCopy ? CopyBytes : (pFormat ? pFormat->GetRowCopy() : CopyBytes);
    const bool rescaled = (TextureFlags & Flag_Rescaled) != 0;
    StagingImages staging;
    ImageData decoded, resized;
    const ImageData* source = nullptr;
    MappedTextureBase* mapping = nullptr;

    bool decode = true;
    if (rescaled && pImage->GetImageKind() == ImageKind_Raw) {
        // Read in place: the resize takes the raw pixels as they are.
        decoded.CopyFrom(static_cast<RawImage*>(pImage)->GetData());
        decode = false;
    } else if (!rescaled && !info.PlainCopy && mappable && (mapping = manager->MapWholeTexture(this))) {
        decoded.CopyFrom(mapping->Data);
    } else if (!(staging.First = CreateStaging(decoded, info.StagingFormat, format, levels, {Width, Height}))) {
        return false;
    }
    if (decode && !pImage->DecodeInto(decoded, copy, nullptr)) {
        // The texture keeps what it had; a failed decode is not a refill.
        if (mapping) manager->UnmapTexture(this, false);
        return false;
    }
    source = &decoded;

    if (rescaled) {
        if (!info.PlainCopy && mappable && (mapping = manager->MapWholeTexture(this))) {
            resized.CopyFrom(mapping->Data);
        } else if (!(staging.Second = CreateStaging(resized, info.StagingFormat, format, levels, GetDeviceSize(0)))) {
            return false;
        }
        resized.ResizeFrom(*source, info.ResizeKind ? info.ResizeKind : GetResizeKind(format));
        source = &resized;
    }

    const unsigned planes = GetFormatPlaneCount(format) ? GetFormatPlaneCount(format) : 1;
    // What the CPU mips halve from in plain-copy mode: the memory filled before the mapping.
    const ImageData* filled = source;
    if ((info.PlainCopy || !mappable) && !mapping) {
        if (mappable) {
            if ((mapping = manager->MapWholeTexture(this))) {
                mapping->Data.CopyRowsFrom(*source, copy, nullptr);
            } else if (!staging.Second) {
                if (!(staging.Second = CreateStaging(resized, info.StagingFormat, format, levels, {Width, Height})))
                    return false;
                resized.CopyRowsFrom(*source, copy, nullptr);
                source = &resized;
            }
        } else {
            TextureUpdateRegion regions[4];
            ImagePlane records[4];
            const unsigned count = planes < 4 ? planes : 4;
            for (unsigned p = 0; p < count; ++p) {
                source->GetPlane(p, &records[p]);
                regions[p] = {p, 0, &records[p], 0, 0, records[p].Width, records[p].Height};
            }
            UpdateRegions(regions, count);
        }
    }

    if ((TextureFlags & Flag_CpuMipmaps) && mapping && LevelCount > 1) {
        const ImageData& mapped = mapping->Data;
        for (unsigned p = 0; p < planes; ++p) {
            ImagePlane previous;
            if (info.PlainCopy) {
                filled->GetPlane(p, &previous);
            } else {
                mapped.GetPlane(p, &previous);
            }
            for (unsigned level = 1; level < LevelCount; ++level) {
                ImagePlane target;
                mapped.GetPlane(level * planes + p, &target);
                if (info.PlainCopy) {
                    // Halved in place: each level is read from rows the halving has not written yet.
                    ImagePlane half = previous;
                    half.Width = HalveSide(previous.Width);
                    half.Height = HalveSide(previous.Height);
                    half.ScaleFrom(previous, format);
                    target.CopyRowsFrom(half, format, p, copy, nullptr, nullptr);
                    previous = half;
                } else {
                    target.ScaleFrom(previous, format);
                    previous = target;
                }
            }
        }
    }

    if (mapping)
        manager->UnmapTexture(this, true);
    else
        FinishUpdate(*source);
    return true;
}

unsigned GetImageFormatBitsPerPixel(uint32_t format)
{
    switch (format & 0xFFF) {
    case 1: case 2: case 51: case 52: case 53: return 32;
    case 3: case 4: return 24;
    case 50: return 16;
    case 9: case 100: case 200: case 201: return 8;
    case 54: case 55: case 58: return 4;
    case 56: case 57: return 2;
    default: return 0;
    }
}

} // namespace Vantorium::Render
