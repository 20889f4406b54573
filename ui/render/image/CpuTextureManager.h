// CpuTextureManager: a texture manager without a device. Its textures keep their texels in memory
// from the global heap and map in place, so drawable images work on the CPU alone: with no HAL
// beside it, every drawable-image command that has a CPU body runs it. It knows the drawable
// format only, which is all drawable images ask it for.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/MappedTextureBase.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <cstdint>

namespace Vantorium::Render {

// One level of texels, rows packed; the memory exists once the texture is initialised.
class CpuTexture : public Texture {
public:
    CpuTexture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height);
    ~CpuTexture() override;

    // Takes zeroed memory for the texels: Ready, or Failed when there is none to be had.
    bool Initialize() override;

    uint8_t* GetPixels() const { return pPixels; }
    uint64_t GetPitch() const { return Pitch; }
    uint64_t GetByteSize() const { return Pitch * GetHeight(); }

private:
    uint8_t* pPixels = nullptr;
    uint64_t Pitch;
};

// Describes a CPU texture's texels where they are.
class CpuTextureMapping : public MappedTextureBase {
public:
    bool Map(Texture* texture, unsigned firstLevel, unsigned levelCount) override;
};

class CpuTextureManager : public TextureManager {
public:
    CpuTextureManager();

    Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                           uint32_t usage) override;
    Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height, uint32_t usage,
                           ImageBase* image) override;
    MappedTextureBase* CreateMapping() override;
};

// A render thread that is the calling one: a command pushed to it runs at once. Its only render
// interface is a CPU texture manager, so bitmap pixels live in memory and every drawable-image
// command runs its CPU body (hosts without a device, and tests).
class CpuRenderQueue : public ThreadCommandQueue {
public:
    CpuRenderQueue() : Textures(Ptr<CpuTextureManager>::Adopt(new CpuTextureManager())) {}
    void PushThreadCommand(ThreadCommand* command) override
    {
        Ptr<ThreadCommand> held(command);
        command->Execute(Textures.Get());
    }
    void GetRenderInterfaces(RenderInterfaces* out) override
    {
        *out = RenderInterfaces();
        out->pTextureManager = Textures.Get();
    }

private:
    Ptr<CpuTextureManager> Textures;
};

} // namespace Vantorium::Render
