// Shared pieces of the graphics layer tests: an offscreen device, small targets, read-back through a
// staging texture and comparison with tiny expected pictures written as text.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxState.h"
#include "platform/gfx/GfxSwapChain.h"
#include "platform/gfx/GfxView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace GfxTest {

using namespace Platform::Gfx;

// Owns one reference; releases it at the end of the scope.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    void Reset() { SafeRelease(mPtr); }
    T** operator&() { Reset(); return &mPtr; }
    T* operator->() const { return mPtr; }
    T* get() const { return mPtr; }
    operator T*() const { return mPtr; }

private:
    T* mPtr = nullptr;
};

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture as rows of characters; each character names a colour.
inline Rgba ColourOf(char c)
{
    switch (c) {
    case 'R': return {255, 0, 0, 255};
    case 'G': return {0, 255, 0, 255};
    case 'B': return {0, 0, 255, 255};
    case 'W': return {255, 255, 255, 255};
    case 'K': return {0, 0, 0, 255};
    case 'Y': return {255, 255, 0, 255};
    case 'M': return {255, 0, 255, 255};
    case 'h': return {128, 128, 128, 255}; // half grey
    default: return {0, 0, 0, 0};          // '.' untouched (cleared to transparent black)
    }
}

class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Result r = CreateDevice(nullptr, 0, &mDevice, nullptr, &mContext);
        if (r == Result::Unsupported) GTEST_SKIP() << "EGL cannot make an OpenGL 4.5 core context here";
        ASSERT_EQ(r, Result::Ok);
    }
    void TearDown() override
    {
        mTarget.Reset();
        mTargetView.Reset();
        mDepth.Reset();
        mDepthView.Reset();
        if (mContext) mContext->ClearState();
        SafeRelease(mContext);
        SafeRelease(mDevice);
    }

    // A width x height colour target (and a depth target), bound, cleared, viewport over all.
    void MakeTarget(uint32_t width, uint32_t height, Format format = Format::R8G8B8A8_Unorm,
                    Format depthFormat = Format::D32_Float)
    {
        mWidth = width;
        mHeight = height;
        Texture2DDesc d;
        d.width = width;
        d.height = height;
        d.format = format;
        d.bindFlags = BindRenderTarget | BindShaderResource;
        ASSERT_EQ(mDevice->CreateTexture2D(d, nullptr, &mTarget), Result::Ok);
        ASSERT_EQ(mDevice->CreateRenderTargetView(mTarget, nullptr, &mTargetView), Result::Ok);
        if (depthFormat != Format::Unknown) {
            Texture2DDesc z = d;
            z.format = depthFormat;
            z.bindFlags = BindDepthStencil;
            ASSERT_EQ(mDevice->CreateTexture2D(z, nullptr, &mDepth), Result::Ok);
            ASSERT_EQ(mDevice->CreateDepthStencilView(mDepth, nullptr, &mDepthView), Result::Ok);
        }
        RenderTargetView* rtv = mTargetView;
        mContext->OMSetRenderTargets(1, &rtv, mDepthView);
        const float clear[4] = {0, 0, 0, 0};
        mContext->ClearRenderTargetView(mTargetView, clear);
        if (mDepthView) mContext->ClearDepthStencilView(mDepthView, ClearDepth | ClearStencil, 1.0f, 0);
        Viewport vp;
        vp.width = float(width);
        vp.height = float(height);
        mContext->RSSetViewports(1, &vp);
    }

    // Copies a subresource of a 2D texture into a staging texture and returns its bytes, rows packed.
    std::vector<uint8_t> ReadTexture(Texture2D* texture, uint32_t subresource = 0)
    {
        Texture2DDesc d = texture->GetDesc();
        Texture2DDesc s = d;
        s.usage = Usage::Staging;
        s.bindFlags = 0;
        s.cpuAccessFlags = CpuAccessRead;
        s.miscFlags &= MiscTextureCube;
        Ref<Texture2D> staging;
        EXPECT_EQ(mDevice->CreateTexture2D(s, nullptr, &staging), Result::Ok);
        if (!staging) return {};
        mContext->CopyResource(staging, texture);
        MappedSubresource m;
        EXPECT_EQ(mContext->Map(staging, subresource, MapType::Read, 0, &m), Result::Ok);
        if (!m.data) return {};
        const uint32_t mip = subresource % staging->GetMipLevels();
        const uint32_t h = (d.height >> mip) ? d.height >> mip : 1;
        const uint32_t w = (d.width >> mip) ? d.width >> mip : 1;
        const uint64_t rowBytes = RowBytes(d.format, w);
        const uint32_t rows = RowCount(d.format, h);
        std::vector<uint8_t> out(rowBytes * rows);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(out.data() + y * rowBytes, static_cast<uint8_t*>(m.data) + uint64_t(y) * m.rowPitch, rowBytes);
        mContext->Unmap(staging, subresource);
        return out;
    }

    std::vector<Rgba> ReadTarget()
    {
        std::vector<uint8_t> bytes = ReadTexture(mTarget);
        std::vector<Rgba> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }

    // Every pixel within tolerance of the picture (rows top first, one character per pixel).
    void ExpectPicture(const std::vector<Rgba>& pixels, const std::vector<std::string>& rows, int tolerance = 2)
    {
        ASSERT_EQ(rows.size(), mHeight);
        ASSERT_EQ(pixels.size(), size_t(mWidth) * mHeight);
        std::string seen;
        bool same = true;
        for (uint32_t y = 0; y < mHeight; ++y) {
            ASSERT_EQ(rows[y].size(), mWidth);
            for (uint32_t x = 0; x < mWidth; ++x) {
                const Rgba want = ColourOf(rows[y][x]);
                const Rgba got = pixels[y * mWidth + x];
                const bool ok = std::abs(want.r - got.r) <= tolerance && std::abs(want.g - got.g) <= tolerance &&
                                std::abs(want.b - got.b) <= tolerance && std::abs(want.a - got.a) <= tolerance;
                same = same && ok;
                char name = '?';
                for (char c : std::string("RGBWKYMh.")) {
                    const Rgba k = ColourOf(c);
                    if (std::abs(k.r - got.r) <= tolerance && std::abs(k.g - got.g) <= tolerance &&
                        std::abs(k.b - got.b) <= tolerance && std::abs(k.a - got.a) <= tolerance) {
                        name = c;
                        break;
                    }
                }
                seen += name;
            }
            seen += '\n';
        }
        EXPECT_TRUE(same) << "picture seen:\n" << seen;
    }

    void ExpectTarget(const std::vector<std::string>& rows, int tolerance = 2) { ExpectPicture(ReadTarget(), rows, tolerance); }

    template <class T>
    T* Compile(Result (Device::*create)(const char*, size_t, T**), const std::string& source)
    {
        T* shader = nullptr;
        const Result r = (mDevice->*create)(source.c_str(), source.size(), &shader);
        EXPECT_EQ(r, Result::Ok) << mDevice->GetShaderLog();
        return shader;
    }

    Device* mDevice = nullptr;
    DeviceContext* mContext = nullptr;
    Ref<Texture2D> mTarget;
    Ref<RenderTargetView> mTargetView;
    Ref<Texture2D> mDepth;
    Ref<DepthStencilView> mDepthView;
    uint32_t mWidth = 0, mHeight = 0;
};

// Position (float3) and colour (float3) per vertex, drawn as given in clip space.
inline const char* kColourVS = R"(#version 450 core
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 COLOR;
layout(location = 0) out vec3 vColour;
void main() { vColour = COLOR; gl_Position = vec4(POSITION, 1.0); }
)";

inline const char* kColourPS = R"(#version 450 core
layout(location = 0) in vec3 vColour;
layout(location = 0) out vec4 oColour;
void main() { oColour = vec4(vColour, 1.0); }
)";

struct ColourVertex {
    float x, y, z, r, g, b;
};

// A vertex shader, pixel shader, input layout and vertex buffer for coloured triangles.
class ColourFixture : public GfxFixture {
protected:
    void SetUp() override
    {
        GfxFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mVS = Compile(&Device::CreateVertexShader, kColourVS);
        mPS = Compile(&Device::CreatePixelShader, kColourPS);
        ASSERT_TRUE(mVS && mPS);
        const InputElementDesc elements[2] = {
            {"POSITION", 0, Format::R32G32B32_Float, 0, 0, InputClassification::PerVertexData, 0},
            {"COLOR", 0, Format::R32G32B32_Float, 0, 12, InputClassification::PerVertexData, 0},
        };
        ASSERT_EQ(mDevice->CreateInputLayout(elements, 2, mVS, &mLayout), Result::Ok);
    }
    void TearDown() override
    {
        SafeRelease(mVS);
        SafeRelease(mPS);
        mLayout.Reset();
        mVertices.Reset();
        GfxFixture::TearDown();
    }

    void DrawColoured(const std::vector<ColourVertex>& vertices,
                      PrimitiveTopology topology = PrimitiveTopology::TriangleList)
    {
        mContext->IASetInputLayout(mLayout);
        mContext->IASetPrimitiveTopology(topology);
        mContext->VSSetShader(mVS);
        mContext->PSSetShader(mPS);
        if (vertices.empty()) return; // only the pipeline
        SetVertices(vertices);
        mContext->Draw(uint32_t(vertices.size()), 0);
    }

    // Makes and binds a vertex buffer of the vertices at slot 0.
    void SetVertices(const std::vector<ColourVertex>& vertices)
    {
        BufferDesc d;
        d.byteWidth = uint32_t(vertices.size() * sizeof(ColourVertex));
        d.bindFlags = BindVertexBuffer;
        SubresourceData init{vertices.data(), 0, 0};
        ASSERT_EQ(mDevice->CreateBuffer(d, &init, &mVertices), Result::Ok);
        Buffer* vb = mVertices;
        const uint32_t stride = sizeof(ColourVertex), offset = 0;
        mContext->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    }

    // Two triangles covering the rectangle (x0, y0)-(x1, y1) in clip space at depth z, clockwise on
    // screen (front faces under the default rasterizer state).
    static std::vector<ColourVertex> Quad(float x0, float y0, float x1, float y1, float z, Rgba c)
    {
        const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
        return {{x0, y0, z, r, g, b}, {x0, y1, z, r, g, b}, {x1, y1, z, r, g, b},
                {x0, y0, z, r, g, b}, {x1, y1, z, r, g, b}, {x1, y0, z, r, g, b}};
    }

    VertexShader* mVS = nullptr;
    PixelShader* mPS = nullptr;
    Ref<InputLayout> mLayout;
    Ref<Buffer> mVertices;
};

} // namespace GfxTest
