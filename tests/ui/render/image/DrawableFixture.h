// Fixture of the drawable-image tests: a running kernel, a CPU-only context (memory textures, no
// HAL: every command takes its CPU path) and helpers to make images and read their texels.
#pragma once

#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/image/DrawableTestSupport.h"

#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

#include <gtest/gtest.h>

#include <vector>

class DrawableTest : public KernelTest {
protected:
    using DrawableImage = Vantorium::Render::DrawableImage;
    using DrawableImageContext = Vantorium::Render::DrawableImageContext;

    void SetUp() override
    {
        KernelTest::SetUp();
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Context = new DrawableImageContext(nullptr, &Queue);
    }
    void TearDown() override
    {
        Context->OnShutdown(true);
        Context->Release();
        Textures->Release();
        KernelTest::TearDown();
    }

    DrawableImage* Make(uint32_t w, uint32_t h, bool transparent = true, uint32_t fill = 0)
    {
        return new DrawableImage(Vantorium::Render::Image_R8G8B8A8, {w, h}, transparent, &fill, Context);
    }
    // An image whose pixels are given row by row (cleared to 0 first, then set).
    DrawableImage* MakeWith(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels, bool transparent = true)
    {
        DrawableImage* d = Make(w, h, transparent, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) Store(d, x, y, pixels[size_t(y) * w + x]);
        return d;
    }
    // Runs everything queued for the image.
    void Flush(DrawableImage* d) { d->GetQueue()->ExecuteAndWait(); }
    static MemoryTexture* TextureOf(DrawableImage* d)
    {
        return static_cast<MemoryTexture*>(d->GetTexture(nullptr));
    }
    // Texels as ARGB, written straight into the texture (format 1 keeps R, G, B, A bytes).
    void Store(DrawableImage* d, uint32_t x, uint32_t y, uint32_t c)
    {
        Flush(d);
        d->UnmapCpuData();
        uint8_t* p = TextureOf(d)->GetPixels() + (size_t(y) * TextureOf(d)->GetWidth() + x) * 4;
        p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c), p[3] = uint8_t(c >> 24);
    }
    uint32_t At(DrawableImage* d, uint32_t x, uint32_t y)
    {
        Flush(d);
        const uint8_t* p = TextureOf(d)->GetPixels() + (size_t(y) * TextureOf(d)->GetWidth() + x) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    std::vector<uint32_t> All(DrawableImage* d)
    {
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < d->Height; ++y)
            for (uint32_t x = 0; x < d->Width; ++x) out.push_back(At(d, x, y));
        return out;
    }

    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    DrawableImageContext* Context = nullptr;
};
