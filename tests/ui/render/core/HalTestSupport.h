// Test doubles of the HAL's device side (free of the test framework, so benchmarks use them too): a texture manager that makes plain textures and surfaces
// and counts them, and a render sync whose API fences pass only when the test says so.
#pragma once

#include "ui/render/core/RenderSync.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <set>
#include <string>
#include <vector>

class TestTextureManager : public Vantorium::Render::TextureManager {
public:
    Vantorium::Render::Texture* CreateTexture(uint32_t format, uint32_t, uint32_t w, uint32_t h, uint32_t) override
    {
        if (FailCreation) return nullptr;
        ++TexturesMade;
        return new Vantorium::Render::Texture(this, format, w, h);
    }
    unsigned IsFormatSupported(uint32_t, uint32_t usage) override
    {
        return usage == Usage_RenderTarget ? RenderTargetSupported : 1;
    }
    Vantorium::Render::DepthStencilSurface* CreateDepthStencilSurface(uint32_t w, uint32_t h) override
    {
        if (FailCreation) return nullptr;
        ++SurfacesMade;
        return new Vantorium::Render::DepthStencilSurface(w, h);
    }
    void BeginFrame() override
    {
        Calls.push_back("tm.BeginFrame");
        if (pSync) pSync->BeginFrame();
    }
    void EndFrame() override
    {
        Calls.push_back("tm.EndFrame");
        if (pSync) pSync->EndFrame();
    }
    void BeginScene() override { Calls.push_back("tm.BeginScene"); }
    void EndScene() override { Calls.push_back("tm.EndScene"); }

    Vantorium::Render::RenderSync* pSync = nullptr;
    unsigned RenderTargetSupported = 1;
    bool FailCreation = false;
    int TexturesMade = 0;
    int SurfacesMade = 0;
    std::vector<std::string> Calls;
};

// API fences are serial numbers; a fence is pending until PassUpTo reaches it.
class TestRenderSync : public Vantorium::Render::RenderSync {
public:
    ~TestRenderSync() override { RetireAllFrames(); }
    bool IsPending(uint32_t, Vantorium::Render::APIFence fence, Vantorium::Render::FenceFrame*) override
    {
        return fence > Passed;
    }
    void WaitFence(uint32_t, Vantorium::Render::APIFence fence, Vantorium::Render::FenceFrame*) override
    {
        ++Waits;
        if (fence > Passed) Passed = fence;
    }
    Vantorium::Render::APIFence InsertAPIFence() override
    {
        Live.insert(++Issued);
        return Issued;
    }
    void ReleaseAPIFence(Vantorium::Render::APIFence fence) override { Live.erase(fence); }
    void PassUpTo(Vantorium::Render::APIFence fence) { Passed = fence; }
    void PassAll() { Passed = Issued; }

    Vantorium::Render::APIFence Issued = 0;
    Vantorium::Render::APIFence Passed = 0;
    std::set<Vantorium::Render::APIFence> Live;
    int Waits = 0;
};
