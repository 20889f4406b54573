#include "ui/render/image/Texture.h"

#include "ui/render/image/Image.h"
#include "ui/render/image/ImageFormat.h"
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
        image = pImage ? pImage->AsImage() : nullptr;
        pImage = nullptr;
    }
    if (image) image->OnTextureLost(0);
}

void Texture::LoseDevice()
{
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
